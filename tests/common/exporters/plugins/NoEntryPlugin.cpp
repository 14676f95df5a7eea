// A test plug-in with a ".jovex" name and neither entry: a library that is
// not an exporter.

namespace {

[[maybe_unused]] int unusedValue = 0;

}  // namespace
