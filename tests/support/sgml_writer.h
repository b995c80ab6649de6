#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writers of the texts the title stores as SGML, and of style-sheet sources.
namespace testsupport {

// "<tag attributes>content</tag>".
std::string SgmlElement(const std::string& tag, const std::string& content, const std::string& attributes = "");
// A table: head rows, then body rows, each a list of cells (their SGML).
using SgmlRows = std::vector<std::vector<std::string>>;
std::string SgmlTable(const SgmlRows& body, const std::string& attributes = "", const SgmlRows& head = {});
std::string SgmlFraction(const std::string& numerator, const std::string& denominator);
std::string SgmlRoot(const std::string& radicand, const std::string& index = "");

// "style name[, base] { attributes }" and a line end.
std::string StyleDefinition(const std::string& name, const std::string& attributes, const std::string& base = "");
// The styles of the stories: "head" and "sub" headings (each a paragraph of its own), "p" paragraphs, "em"
// and "b" within them.
std::string StoryStyleSheet();
// A story of at least the given size: headed sections of paragraphs with styles, entities and quotations,
// each with a fraction, a radical and a table.
std::string SgmlStory(std::size_t minBytes);

} // namespace testsupport
