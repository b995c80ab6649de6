/*
 * Builds marked-up texts and style-sheet source by joining strings. SgmlElement is the base:
 * tables, fractions and roots are nested calls of it, with the inner elements made first and
 * passed on as content. SgmlStory strings such pieces into a text of a wanted size, and
 * StoryStyleSheet gives the styles that its paragraphs and inline elements name.
 */
#include "sgml_writer.h"

namespace testsupport {

// Nothing is escaped: content may hold elements and entities, and a literal ampersand or angle
// bracket must come in already written as an entity. The space before the attributes appears only
// when there are some.
std::string SgmlElement(const std::string& tag, const std::string& content, const std::string& attributes) {
    return "<" + tag + (attributes.empty() ? "" : " " + attributes) + ">" + content + "</" + tag + ">";
}

namespace {

// A row without cells still gives an empty row element, and no rows give an empty string.
std::string Rows(const SgmlRows& rows) {
    std::string out;
    for (const std::vector<std::string>& row : rows) {
        std::string cells;
        for (const std::string& cell : row)
            cells += SgmlElement("cell", cell);
        out += SgmlElement("row", cells);
    }
    return out;
}

} // namespace

// The body comes first in the arguments but last in the text. An empty head leaves out its
// section, while the body section is written even when empty.
std::string SgmlTable(const SgmlRows& body, const std::string& attributes, const SgmlRows& head) {
    const std::string sections =
        (head.empty() ? "" : SgmlElement("thead", Rows(head))) + SgmlElement("tbody", Rows(body));
    return SgmlElement("ttable", sections, attributes);
}

std::string SgmlFraction(const std::string& numerator, const std::string& denominator) {
    return SgmlElement("fr", SgmlElement("nu", numerator) + SgmlElement("de", denominator));
}

// The index follows the radicand, and without one there is no index element.
std::string SgmlRoot(const std::string& radicand, const std::string& index) {
    return SgmlElement("rad", SgmlElement("rcd", radicand) + (index.empty() ? "" : SgmlElement("rdx", index)));
}

// With name "head" and base "p" the line starts "style head, p {".
std::string StyleDefinition(const std::string& name, const std::string& attributes, const std::string& base) {
    return "style " + name + (base.empty() ? "" : ", " + base) + " { " + attributes + " }\n";
}

// "p" is defined ahead of "head" and "sub", which name it as their base.
std::string StoryStyleSheet() {
    return "// The stories\n" + StyleDefinition("p", "face \"Times New Roman\" height 10 pt new_par 1 below 4 pt") +
           StyleDefinition("head", "face \"Arial\" height 16 pt weight 700 justify centre below 6 pt", "p") +
           StyleDefinition("sub", "height 12 pt italic 1 text_colour 0 0 128", "p") +
           StyleDefinition("em", "italic 1") + StyleDefinition("b", "weight 700") +
           StyleDefinition("a", "text_colour 204 0 0");
}

// The text depends on minBytes alone, so equal sizes give equal stories.
std::string SgmlStory(std::size_t minBytes) {
    std::string story;
    // The size is tested between sections and a section is never cut, so the story may run past
    // minBytes by nearly a section. With minBytes 0 it is empty.
    for (int section = 1; story.size() < minBytes; ++section) {
        const std::string n = std::to_string(section);
        story += SgmlElement("head", "Report " + n + " from the front") + "\n";
        story += SgmlElement("sub", "The correspondent&rsquo;s view") + "\n";
        story += SgmlElement("p", "Crowds gathered in the square at dawn; <q>we have waited long enough</q>, said "
                                  "one <em>veteran</em> of the march. The price of bread rose by &frac13; and the "
                                  "council met at 9&nbsp;o&rsquo;clock &mdash; <b>again</b>.") + "\n";
        story += SgmlElement("p", "Engineers measured the span as " + SgmlFraction("3 &times; 10", "4") +
                                  " metres, the root of " + SgmlRoot("2", "3") + " &amp; more &hellip; "
                                  "Caf&eacute; owners and &Agrave;ngel &Ntilde;u&ntilde;ez agreed.") + "\n";
        // The head row has an empty second cell to match the two columns of the body; "Year" and
        // "Tonnes" are an ordinary body row.
        story += SgmlTable({{"Year", "Tonnes"}, {"1912", "4&thinsp;200"}, {"1913", "5&thinsp;800"}},
                           "border=1 j=c", {{SgmlElement("b", "Harvest " + n), ""}}) + "\n";
        // Puts a comment, a run of spaces, a tab and a CR LF inside one paragraph, as input for
        // whitespace handling.
        story += SgmlElement("p", "<!-- an editor's note --> White   space\tand\r\nline ends collapse into one.") + "\n";
    }
    return story;
}

} // namespace testsupport
