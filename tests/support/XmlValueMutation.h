#pragma once
// The mutations of the settings readers' fuzz runs that keep a file
// well-formed XML.

#include <random>
#include <span>
#include <string>
#include <string_view>

// One to six edits of text: the number of an element becomes one of
// numbers, or a whole element named item (the first after a random point)
// is repeated or dropped.
void MutateXmlValues(std::string& text, std::mt19937& random, std::string_view item,
                     std::span<const std::string> numbers);
