#pragma once

#include <filesystem>

// A check of a written Office Open XML package, for writers that cannot tell whether their own
// scratch files were written whole.
namespace orv {

// True when every member of the zip file inflates to its recorded size and checksum, and every
// XML member (".xml", ".rels") ends with the closing tag of its root element: a member cut short
// on its way into the package fails. Reads a member at a time through a small buffer.
bool ZipXmlPartsAreWhole(const std::filesystem::path& package);

}  // namespace orv
