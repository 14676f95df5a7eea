// A test plug-in with a ".yoli" name and no factory export: a library that
// is not an importer.

namespace {

[[maybe_unused]] int unusedValue = 0;

}  // namespace
