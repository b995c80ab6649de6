// The news review's stories: three sections of three periods and the late news, each story a headline, a
// text with its picture and a link to another story, and a "See also" box.

#include "sample_news_page.h"
#include "sgml_writer.h"

namespace sampletitle {

namespace {

using testsupport::SgmlElement;

// Holds the texts of the news review in one constant table and turns them into the SGML buffers
// that the story columns read. A story's number is its row in the table, and sections, periods,
// codes, links and pictures all go by that number. The small functions look up names, headlines
// and links by it. NewsStories builds the buffers on its first call, sending each paragraph
// through Linked to mark the story's link, and keeps them for later calls. Texts are stored as
// markup, so entities and tags in them are written out by hand.
struct Story {
    const char* m_Headline;  // as the review bar shows it
    const char* m_Dateline;  // over the headline
    const char* m_Caption;   // of the picture
    NewsLink m_Link;         // in the text
    const char* m_Text[5];   // paragraphs; the link's words stand in one of them
    NewsSeeAlso m_SeeAlso;
};

// Indexed by story / 3. The names are markup too: the ampersand is an entity here, and
// NewsSectionPicture turns it back into a plain character before drawing it.
const char* const kSections[kNewsSections] = {"World Affairs", "Science &amp; Discovery", "Sport"};
// Kept apart from the list above because the late news' section number, 13, is no index into it.
constexpr const char* kLateNews = "Late news";
// Indexed by story % 3, and the same three in each section. The late news has no period.
const char* const kPeriods[kNewsPeriods] = {"Between the wars", "After the war", "The sixties"};

// Rows 0 to 8 run section by section and period by period within each, so row 5 is section 1,
// period 2; the late news follows in rows 9 and 10. Links and See also boxes name rows by number,
// so moving a row means changing these and the cases in NewsStoryPicture. All five paragraphs have
// to be given, as a missing one would be a null pointer that Linked turns into a string. The word
// lists make the table one that is filled at start-up, so static initialisers in other files must
// not read it.
const Story kStories[kNewsScreens] = {
    {"Armistice signed in a railway carriage",
     "Compi&egrave;gne, 11 November 1918",
     "The forest of Compi&egrave;gne and the front line",
     {"blockade", 1},
     {"The war in the west ended at eleven o&rsquo;clock this morning. In a railway carriage drawn up on a "
      "siding in the forest of Compi&egrave;gne, the German delegates signed the terms of the armistice a "
      "little after five, and the guns fell silent six hours later along the whole of the front.",
      "Word reached the trenches by field telephone. Officers read the order aloud; many of the men, "
      "said one correspondent, <q>simply sat down where they stood</q>. In the towns behind the lines the "
      "church bells rang for the first time in four years.",
      "The terms are hard: the evacuation of France and Belgium within fifteen days, the surrender of "
      "five thousand guns and the fleet&rsquo;s submarines, and Allied troops on the Rhine. The blockade "
      "is to stay in force until a treaty is signed at the peace conference.",
      "In London the crowds filled Trafalgar Square by noon, and in Paris the Chamber rose to sing. The "
      "cost of the war is not yet counted; the first estimates speak of more than eight million dead.",
      "Delegates of the victorious powers are expected to meet in Paris in the new year."},
     {1, {"Berlin", "airlift"}}},
    {"A plane every three minutes: the Berlin airlift",
     "Berlin, 26 June 1948",
     "The three air corridors into the western sectors",
     {"the wall", 2},
     {"American and British transport planes began landing at Tempelhof today in a steady stream, "
      "bringing flour, milk and coal to the two million people of the western sectors of Berlin, cut off "
      "since Thursday when the Soviet authorities closed the roads, railways and canals into the city.",
      "The planes fly along three corridors twenty miles wide, the only routes the agreements of 1945 left "
      "open. Pilots speak of landing <q>every three minutes, in any weather, on a runway of pierced steel "
      "planks</q>.",
      "The city needs, by the military government&rsquo;s count, four thousand five hundred tons of supplies "
      "a day. The first day&rsquo;s flights carried eighty. <b>Rationing</b> has been tightened, and "
      "electricity is to be cut for all but four hours a day.",
      "Mayor Ernst Reuter told a crowd outside the Reichstag that Berliners would not be starved into "
      "submission. Observers fear that the division of the city, if it lasts, will one day be drawn in "
      "stone: the wall that nobody yet speaks of.",
      "The airlift is expected to last some weeks. Its planners are not so sure."},
     {2, {"Berlin", "sectors"}}},
    {"A wall divides Berlin overnight",
     "Berlin, 13 August 1961",
     "The Brandenburg Gate at dawn behind the new wire",
     {"the airlift", 1},
     {"Berliners woke this Sunday to find their city cut in two. During the night, East German soldiers and "
      "workers strung barbed wire across the streets along the sector boundary, tore up the cobbles and "
      "closed all but a few of the eighty crossing points.",
      "By mid-morning crowds had gathered at the Brandenburg Gate, where armed police stood behind the "
      "wire. Some people climbed out of windows of houses on the boundary; others swam the canals.",
      "The East German government calls the barrier a <q>protective wall</q>. The western commandants "
      "protested in a joint note; Mayor Willy Brandt spoke of a city turned into a concentration camp.",
      "Older Berliners remembered the blockade of 1948 and the planes of the airlift that kept the western "
      "sectors alive then. This time no road is closed to the West; it is the East that has been shut in.",
      "Concrete blocks were being unloaded at the Potsdamer Platz this evening."},
     {6, {"Berlin", "gold"}}},
    {"Mould that kills germs found by chance",
     "London, 30 September 1928",
     "Dr Alexander Fleming in his laboratory",
     {"The shape of life", 4},
     {"A Scottish bacteriologist at St Mary&rsquo;s Hospital in Paddington has found that a common mould "
      "stops the growth of the germs that cause boils, sore throats and blood poisoning.",
      "Dr Alexander Fleming returned from his summer holiday to find that one of the culture plates he had "
      "left on his bench had grown a blue-green mould, and that around it the colonies of staphylococcus "
      "had dissolved. <q>That is funny</q>, he is said to have remarked.",
      "The mould belongs to the genus <em>Penicillium</em>. Dr Fleming calls the juice it makes "
      "penicillin and reports that it is harmless to white blood cells even where it kills germs.",
      "Whether it can be made in quantities large enough to treat patients is another matter; the juice "
      "is unstable and loses its power within days.",
      "Colleagues say the finding may have its uses in the laboratory. Dr Fleming believes it may yet do "
      "more. See also The shape of life."},
     {4, {"Cambridge", "model"}}},
    {"The shape of life: a double helix",
     "Cambridge, 25 April 1953",
     "The model of the molecule, twisted like a ladder",
     {"the Moon", 5},
     {"Two young scientists at the Cavendish Laboratory in Cambridge have proposed a structure for the "
      "molecule that carries the instructions of heredity. In a paper of barely a page in <em>Nature</em> "
      "this week, James Watson and Francis Crick describe it as two chains wound round each other.",
      "The model, built of wire and metal plates, stands six feet tall in their room. The two chains are "
      "held together by pairs of bases, like the rungs of a twisted ladder; each chain is the mirror of "
      "the other.",
      "<q>It has not escaped our notice</q>, the authors write, that the pairing suggests at once how the "
      "molecule may copy itself. X-ray pictures taken at King&rsquo;s College, London, by Rosalind "
      "Franklin and Maurice Wilkins support the structure.",
      "Biologists say the finding may prove as important as any of the century, though its uses are far "
      "off. Some speak already of reading the whole of the code, a task that could take longer than the "
      "journey to the Moon.",
      "The model is to be shown at the laboratory next month."},
     {5, {"Moon", "Eagle"}}},
    {"Men walk on the Moon",
     "Houston, 20 July 1969",
     "The lunar module on the Sea of Tranquillity, and the Earth",
     {"a mould", 3},
     {"At 10.56 tonight, Eastern time, Neil Armstrong stepped from the ladder of the lunar module Eagle on "
      "to the surface of the Moon. <q>That&rsquo;s one small step for man</q>, he said, <q>one giant leap "
      "for mankind</q>.",
      "Twenty minutes later Edwin Aldrin joined him. For two and a half hours the two men walked, ran and "
      "jumped in the low gravity, planted a flag, set up a seismometer and collected some fifty pounds of "
      "rock and dust.",
      "Their companion Michael Collins circled overhead in the command module Columbia. An estimated six "
      "hundred million people watched the pictures on television, grey and ghostly, sent a quarter of a "
      "million miles.",
      "The landing was nearly abandoned: the computer raised alarms and Armstrong took manual control to "
      "fly past a field of boulders, touching down with less than a minute of fuel to spare.",
      "Doctors who once doubted that a mould could save lives now watch men walk on another world."},
     {3, {"laboratory", "germs"}}},
    {"Owens wins a fourth gold in Berlin",
     "Berlin, 9 August 1936",
     "Jesse Owens on the podium",
     {"the mile", 7},
     {"Jesse Owens, the son of an Alabama sharecropper, won his fourth gold medal of the Olympic Games "
      "today when the American sprint relay team set a world record of 39.8 seconds before a crowd of a "
      "hundred thousand.",
      "His earlier victories came in the hundred metres, the two hundred metres and the long jump, where "
      "his German rival Luz Long was the first to congratulate him.",
      "The Games were meant to show the world the new Germany. Owens showed it something else: <q>I "
      "wanted no more than to run</q>, he told reporters.",
      "Coaches say no athlete has been so far ahead of his time. The records he set may stand for a "
      "generation, as the mile waited for its four minutes.",
      "The American team sails for home next week."},
     {7, {"mile", "track"}}},
    {"The four-minute mile falls",
     "Oxford, 6 May 1954",
     "The last lap at the Iffley Road track",
     {"the World Cup", 8},
     {"Roger Bannister, a medical student of twenty-five, ran a mile in three minutes 59.4 seconds at the "
      "Iffley Road track this evening, the first man to break the barrier that many thought beyond "
      "human legs.",
      "A gusting wind nearly stopped the attempt. Chris Brasher led for the first two laps and Chris "
      "Chataway for the third; Bannister passed him on the back straight and ran the last lap alone.",
      "The announcer began <q>The time was three&hellip;</q>, and the rest was lost in the roar of some "
      "twelve hundred spectators.",
      "Bannister, who trains for less than an hour a day between his hospital duties, said he had felt "
      "<q>like an explosion</q> at the tape.",
      "England now hopes for as much from its footballers, who will try for the World Cup in the years "
      "to come."},
     {3, {"laboratory", "germs"}}},
    {"England win the World Cup",
     "Wembley, 30 July 1966",
     "Wembley Stadium on the day of the final",
     {"Owens", 6},
     {"England are champions of the world. Before ninety-seven thousand people at Wembley, Alf Ramsey&rsquo;s "
      "team beat West Germany four goals to two after extra time in a final that will be argued over for "
      "years.",
      "Geoff Hurst scored three times, the first man to do so in a final. His second goal struck the "
      "underside of the bar and bounced down; the Russian linesman ruled that the ball had crossed the "
      "line.",
      "Germany had drawn level in the last minute of normal time. <q>You&rsquo;ve beaten them once</q>, "
      "Ramsey told his players, <q>now go and do it again</q>.",
      "Bobby Moore received the Jules Rimet trophy from the Queen. The crowd sang long after the final "
      "whistle, and the streets of London were full until dawn.",
      "Not since Owens in Berlin has one afternoon of sport so held the world."},
     {kLateNewsStory, {"century", "midnight"}}},
    {"The century ends in fireworks",
     "London, 1 January 2000",
     "Fireworks over the river at midnight",
     {"an armistice", 0},
     {"The twentieth century ended at midnight to the sound of Big Ben and a river of fire along the "
      "Thames, as three million people crowded its banks and bridges to see the new millennium in.",
      "From the islands of the Pacific to the cities of the Americas, the turn of the year was watched on "
      "television around the world, hour by hour, time zone by time zone.",
      "The feared failure of the world&rsquo;s computers did not come: banks, power stations and "
      "airports reported no more than the usual troubles of a holiday night.",
      "Older revellers remembered a century that began with horses in the streets and an armistice in a "
      "railway carriage, and ended with men on the Moon and pictures sent round the world in an instant.",
      "This is the last edition of the century. The presses stop here."},
     {0, {"Armistice", "carriage"}}},
    {"The millennium begins, a year later",
     "Greenwich, 1 January 2001",
     "The clock of the observatory at midnight",
     {"fireworks", kLateNewsStory},
     {"Those who hold that a century begins with its year one, since no year nought was ever counted, had "
      "their celebration at last tonight: the third millennium began at midnight, twelve months after the "
      "world had already toasted it.",
      "At the Royal Observatory, where the world&rsquo;s day is measured from the meridian, a small crowd "
      "watched the clock strike twelve with less noise and more satisfaction than a year ago.",
      "<q>We were right all along</q>, said one astronomer, <q>but nobody waits a year for a party</q>.",
      "The fireworks of last year are remembered fondly. Tonight&rsquo;s were fewer, and the bridges of "
      "the river were almost empty.",
      "Men walked on the Moon in the century now closed; what the new one holds, no paper can yet report."},
     {5, {"Moon", "Eagle"}}},
};

// Unlike the stories' paragraphs, these bring their own paragraph tags, because NewsStories adds
// them as they are. Entry i here, entry i of the longer texts and picture i of NewsExtraPicture
// belong together, so the three orders have to agree.
constexpr const char* kExtras[kNewsExtraTexts] = {
    "<p><b>1912</b> The Titanic sinks on her maiden voyage; more than fifteen hundred are lost.</p>",
    "<p><b>1927</b> Lindbergh lands in Paris after thirty-three hours alone over the Atlantic.</p>",
    "<p><b>1955</b> A vaccine against polio is declared safe and effective.</p>",
};
// The same at length, as the extra's popups show them.
constexpr const char* kExtrasAtLength[kNewsExtraTexts] = {
    "<p><b>15 April 1912</b> The Titanic strikes an iceberg on her maiden voyage; of 2,224 aboard, 1,500 "
    "are lost.</p>",
    "<p><b>21 May 1927</b> Lindbergh lands at Le Bourget after thirty-three hours alone over the "
    "Atlantic.</p>",
    "<p><b>12 April 1955</b> Dr Salk&rsquo;s vaccine against polio is declared safe after a trial among "
    "two million children.</p>",
};

// Wraps the first occurrence of the words in a link element and leaves the rest as it was. The
// match is exact, capitals and entities included: the link The shape of life would not be found in
// lower case. The words may not be empty, since an empty string is found at the start of any text
// and would put an empty link there.
std::string Linked(const std::string& text, const char* words) {
    const std::string w(words);
    const std::size_t at = text.find(w);
    // The usual case, not an error: the link's words stand in one of a story's five paragraphs,
    // and the other four pass through unchanged. Misspelt words end here too, and the story then
    // has no link without any message.
    if (at == std::string::npos) return text;
    // When the words end the paragraph, at + w.size() equals the text's length and the last piece
    // is simply empty.
    return text.substr(0, at) + SgmlElement("a", w) + text.substr(at + w.size());
}

} // namespace

// Story 4 gives 4 / 3 + 1 = 2 and 4 % 3 + 1 = 2, so its code is 020201. A period holds one story,
// hence the fixed 01 at the end.
std::string NewsStoryCode(int story) {
    auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    // Asked first, because the division below would put story 9 in a fourth section. Here the
    // section is 13 + 1, the chapter is fixed and the story counts: stories 9 and 10 become 140101
    // and 140102.
    if (story >= kLateNewsStory) return two(kLateNewsSection + 1) + "01" + two(story - kLateNewsStory + 1);
    return two(story / kNewsPeriods + 1) + two(story % kNewsPeriods + 1) + "01";
}

// Gives an empty string, never null, for a number without a section; NewsSectionPicture reads the
// first character without a further test.
const char* NewsSectionName(int section) {
    // Has to come before the range check, which 13 would fail.
    if (section == kLateNewsSection) return kLateNews;
    return section >= 0 && section < kNewsSections ? kSections[section] : "";
}

// Any number outside 0 to 2 gives an empty name, so a caller need not check it first.
const char* NewsPeriodName(int period) { return period >= 0 && period < kNewsPeriods ? kPeriods[period] : ""; }

// Tolerates numbers past either end: the neighbours of the first and the last story, -1 and 11,
// give an empty headline.
const char* NewsHeadline(int story) { return story >= 0 && story < kNewsScreens ? kStories[story].m_Headline : ""; }

std::string NewsScreenName(int page) {
    const int story = NewsStoryOf(page);
    // Both the first story, 0, and a page that is no news screen, -1, give the plain name. The
    // other screens add their code to tell them apart: story 1 is called News 010201.
    return story <= 0 ? std::string("News") : "News " + NewsStoryCode(story);
}

// The story has to be from 0 to 10, as the table is read without the range check that NewsHeadline
// makes. The words point into the table's literals and stay valid throughout the program.
NewsLink NewsStoryLink(int story) { return kStories[story].m_Link; }
// The same range holds here. The caller gets its own copy of the word list, so changing it leaves
// the table as it is.
NewsSeeAlso NewsStorySeeAlso(int story) { return kStories[story].m_SeeAlso; }

// A story: its dateline, its paragraphs with the picture after the first, and its link.
const std::vector<std::string>& NewsStories() {
    // Built once, on the first call, and never changed after, so references to the buffers stay
    // good. The position in the list is its meaning: 0 to 10 are the stories, 11 to 13 the news
    // extra's short texts and 14 to 16 the longer ones for the popups.
    static const std::vector<std::string> stories = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kNewsScreens; ++i) {
            const Story& s = kStories[i];
            // The headline is left out of the buffer; it is read separately, through NewsHeadline.
            std::string text = SgmlElement("date", s.m_Dateline) + "\n";
            for (int n = 0; n < 5; ++n) {
                // Every paragraph goes through Linked, which finds out by itself whether the link
                // belongs in it. Words that stood in two paragraphs would therefore be linked in
                // both.
                text += SgmlElement("p", Linked(s.m_Text[n], s.m_Link.m_Words)) + "\n";
                // The picture follows the first paragraph only. Its name carries the story's
                // number without padding, NSTORY0 to NSTORY10, so the pictures have to be stored
                // under just these names.
                if (n == 0)
                    text += "<fig><pic source=NSTORY" + std::to_string(i) + ">" + SgmlElement("caption", s.m_Caption) +
                            "</pic></fig>\n"; // the caption takes the style of its figure
            }
            out.push_back(text);
        }
        // The short texts go before the long ones, and both after all the stories: a reader finds
        // them by counting on from kNewsScreens, so text i is at 11 + i and its longer form at 14
        // + i.
        for (const char* extra : kExtras) out.emplace_back(extra);
        for (const char* extra : kExtrasAtLength) out.emplace_back(extra);
        return out;
    }();
    return stories;
}

} // namespace sampletitle
