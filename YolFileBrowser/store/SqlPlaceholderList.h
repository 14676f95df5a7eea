#pragma once
// The parameter list of an IN clause that names rows start to start + batch
// (at most up to total) of a longer list: "?,?,?".

#include <cstddef>
#include <string>

// Empty when start is not below total.
std::string MakeSqlPlaceholderList(std::size_t start, std::size_t total, std::size_t batch);
