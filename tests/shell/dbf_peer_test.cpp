// Our tables against other dBase readers and writers: Debian's dbview and Python's dbf module.
#include "shell/dbf_table.h"

#include "temp_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

using testsupport::TempDrive;

// The probe in HavePythonDbf and the scripts of RunPython share this interpreter, so a module the
// probe finds is the module the scripts import.
constexpr const char* kPython = "/usr/bin/python3";

// Runs a command line made only of fixed texts and temporary paths; answers its output, or nothing
// with ok false when it fails.
std::string RunCommand(const std::string& command, bool* ok) {
    std::string out;
    *ok = false;
    // popen hands the line to the shell, which is why callers may put quotes and redirections in
    // it.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    // The output is read to its end before pclose; a child that writes more than the pipe holds
    // could not finish otherwise.
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for the child and gives its wait status. Only a normal exit with code 0 sets
    // ok; a program the shell cannot find ends with 127 and so counts as failed.
    const int status = ::pclose(pipe);
    *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// A missing interpreter and a missing module both end the command with a code other than 0, so the
// tests that need the module skip instead of failing.
bool HavePythonDbf() {
    bool ok = false;
    RunCommand(std::string(kPython) + " -c 'import dbf' 2>/dev/null", &ok);
    return ok;
}

bool HaveDbview() {
    bool ok = false;
    RunCommand("dbview --version >/dev/null 2>&1", &ok);
    return ok;
}

// Keeps the shell from splitting or expanding the path. The path itself must hold no single quote,
// which would end the quoting early.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Runs a Python script with one host path as its argument; answers what it printed and wrote to stderr.
std::string RunPython(const std::string& script, const std::string& hostPath, bool* ok) {
    // The script stands between the shell's double quotes, so it must use single quotes for its
    // own strings and hold no dollar sign or backquote. The path arrives as sys.argv[1]. With
    // stderr joined to the output, a failing script's traceback shows up in the assertion message.
    return RunCommand(std::string(kPython) + " -c \"" + script + "\" " + Quoted(hostPath) + " 2>&1", ok);
}

// Each test runs on a new fixture and so on its own m_Drive. Path names a file for our engine;
// HostPath names the same file for the programs outside.
class DbfPeerTest : public ::testing::Test {
protected:
    // A coverage table with three pages, made by our engine.
    void MakeCoverage() {
        // An ASSERT macro returns from the function it stands in, so this helper is void, and a
        // failure ends the helper but not the test that called it.
        QVCDbfTable table;
        ASSERT_EQ(table.Create(m_Drive.Path("Coverage").c_str(), "PAGE:C8|ACCESSED:N10|SHARE:N6.2|SEEN:L|DAY:D", 0, 0), 0);
        const struct {
            const char* page;
            i32 count;
            double share;
            i32 seen;
            // Packed with the year from bit 16, the month from bit 8 and the day below: the first
            // row is 1996-03-09. A day of 0 is stored as 1900-01-01, as both peers show.
            i32 day;
        } rows[] = {{"HOME", 12, 0.5, 1, (1996 << 16) | (3 << 8) | 9}, {"Index", 3, 12.25, 0, 0}, {"STORY1", 0, 99.75, 1, 0}};
        for (const auto& row : rows) {
            QVCDbfRecord r(&table);
            ASSERT_EQ(r.SetFieldText(0, row.page), 0);
            ASSERT_EQ(r.SetFieldInt(1, row.count), 0);
            ASSERT_EQ(r.SetFieldDouble(2, row.share), 0);
            ASSERT_EQ(r.SetFieldInt(3, row.seen), 0);
            ASSERT_EQ(r.SetFieldInt(4, row.day), 0);
            ASSERT_EQ(table.Append(r), 0);
        }
        // Finds "Index" although the case differs and raises its 3 to 7, the number the peers must
        // print.
        ASSERT_EQ(table.AddToCounter("index", 4), 0);
        ASSERT_EQ(table.Close(0), 0);
    }

    TempDrive m_Drive;
};

TEST_F(DbfPeerTest, PythonDbfReadsOurTable) {
    if (!HavePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
    MakeCoverage();
    const std::string script =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open()\n"
        "print(','.join(t.field_names))\n"
        "for r in t:\n"
        "    print('%s|%s|%s|%s|%s' % (r[0].strip(), r[1], r[2], r[3], r[4]))\n"
        "t.close()\n";
    bool ok = false;
    const std::string out = RunPython(script, m_Drive.HostPath("Coverage.DBF"), &ok);
    ASSERT_TRUE(ok) << out;
    // The module converts what it reads: names come in lower case, L as a bool, D as a date, and
    // the stored 0.50 prints as 0.5.
    EXPECT_EQ(out, "page,accessed,share,seen,day\n"
                   "HOME|12|0.5|True|1996-03-09\n"
                   "Index|7|12.25|False|1900-01-01\n"
                   "STORY1|0|99.75|True|1900-01-01\n");
}

TEST_F(DbfPeerTest, DbviewReadsOurTable) {
    if (!HaveDbview()) GTEST_SKIP() << "dbview is not installed";
    MakeCoverage();
    bool ok = false;
    const std::string out = RunCommand("dbview -b -t -d '|' " + Quoted(m_Drive.HostPath("Coverage.DBF")) + " 2>&1", &ok);
    ASSERT_TRUE(ok) << out;
    // dbview prints the stored characters, trimmed, with the delimiter after the last field too,
    // so 0.50 keeps its zero and the date stays eight digits.
    EXPECT_EQ(out, "HOME|12|0.50|T|19960309|\n"
                   "Index|7|12.25|F|19000101|\n"
                   "STORY1|0|99.75|T|19000101|\n");
}

TEST_F(DbfPeerTest, WeReadATableThatPythonDbfWrote) {
    if (!HavePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
    const std::string script =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1], 'page C(8); offset N(10,0); note C(20)', dbf_type='db3')\n"
        "t.open(mode=dbf.READ_WRITE)\n"
        "for i in range(40):\n"
        "    t.append(('P%d' % i, i * 100, 'note %d' % i))\n"
        "t.close()\n";
    bool ok = false;
    const std::string out = RunPython(script, m_Drive.HostPath("Offsets.dbf"), &ok);
    ASSERT_TRUE(ok) << out;

    QVCDbfTable table;
    // Open gets no extension and still finds the lower-case "Offsets.dbf", while our own Create
    // writes "DBF".
    ASSERT_EQ(table.Open(m_Drive.Path("Offsets").c_str(), 0), 0);
    ASSERT_EQ(table.GetFieldCount(), 3);
    EXPECT_EQ(table.GetRecordCount(), 40u);
    EXPECT_EQ(std::string(table.GetDescriptor(1)->m_Name), "OFFSET");

    QVCDbfRecord key(&table);
    // Only the offset is set; the blank page and note take no part in the comparison.
    ASSERT_EQ(key.SetFieldInt(1, 2300), 0);
    QVCDbfRecord found(&table);
    u32 count = 0;
    ASSERT_EQ(found.Search(key, QVCDbfRecord::kSearchFirst, &count), 0);
    // Match numbers start at 1: the script's i = 23 wrote offset 2300 as the 24th record. Python
    // counts from 0, so further down the same record is t[23] and our added one is t[40].
    EXPECT_EQ(found.GetMatchNumber(0), 24u);
    u32 width = 0;
    const char* page = found.GetFieldText(0, &width);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page, width), "P23     ");
    const char* note = found.GetFieldText(2, &width);
    EXPECT_EQ(std::string(note, width), "note 23             ");

    // And what we add to their table they read back.
    QVCDbfRecord added(&table);
    ASSERT_EQ(added.SetFieldText(0, "NEW"), 0);
    ASSERT_EQ(added.SetFieldInt(1, 4242), 0);
    ASSERT_EQ(table.Append(added), 0);
    ASSERT_EQ(table.Close(0), 0);
    const std::string check =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open()\n"
        "print(len(t), t[40][0].strip(), t[40][1], t[23][1])\n"
        "t.close()\n";
    const std::string back = RunPython(check, m_Drive.HostPath("Offsets.dbf"), &ok);
    ASSERT_TRUE(ok) << back;
    EXPECT_EQ(back, "41 NEW 4242 2300\n");
}

TEST_F(DbfPeerTest, PythonDbfReadsOurTextsAndMemoFields) {
    if (!HavePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
    QVCDbfTable table;
    ASSERT_EQ(table.Create(m_Drive.Path("Notes").c_str(), "PAGE:C8|TEXT:C20|NOTE:M", 0, 0), 0);
    // The texts are bytes of code page 1252, expected below as UTF-8; \x80 is the euro sign there.
    // The literal is split after \xDF because the hex escape would take in the "e" that follows.
    // All three memo texts mean "no memo".
    const struct {
        const char* page;
        const char* text;
        const char* memo;
    } rows[] = {{"Caf\xE9", "Gr\xFC\xDF" "e \x80 5", "0"}, {"A", "b", " "}, {"C", "d", ""}};
    for (const auto& row : rows) {
        QVCDbfRecord r(&table);
        ASSERT_EQ(r.SetFieldText(0, row.page), 0);
        ASSERT_EQ(r.SetFieldText(1, row.text), 0);
        ASSERT_EQ(r.SetFieldText(2, row.memo), 0) << row.memo;
        ASSERT_EQ(table.Append(r), 0);
    }
    ASSERT_EQ(table.Close(0), 0);
    // The reader takes the code page from the table's language driver; our memo file is FoxPro's kind.
    const std::string script =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1], dbf_type='fp')\n"
        "t.open()\n"
        "for r in t:\n"
        "    sys.stdout.buffer.write(('%s|%s|%r\\n' % (r[0].strip(), r[1].strip(), r[2])).encode('utf-8'))\n"
        "t.close()\n";
    bool ok = false;
    // The script sends encoded bytes to stdout's buffer, so the result does not depend on the
    // locale.
    const std::string out = RunPython(script, m_Drive.HostPath("Notes.DBF"), &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out, "Caf\xC3\xA9|Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5|''\nA|b|''\nC|d|''\n");
}

TEST_F(DbfPeerTest, AFoxProTableWithMemosStaysReadable) {
    if (!HavePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
    const std::string make =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1], 'name C(8); note M', dbf_type='fp', codepage='cp1252')\n"
        "t.open(mode=dbf.READ_WRITE)\n"
        "t.append(('ONE', 'first memo'))\n"
        "t.append(('TWO', 'second memo'))\n"
        "t.close()\n";
    bool ok = false;
    std::string out = RunPython(make, m_Drive.HostPath("fox.dbf"), &ok);
    ASSERT_TRUE(ok) << out;
    const std::string table0 = m_Drive.Read("fox.dbf"), memo0 = m_Drive.Read("fox.fpt");
    ASSERT_EQ(static_cast<u8>(table0[0]), 0xF5); // FoxPro with memos

    // Read and searched, the table is left as it was.
    QVCDbfTable table;
    ASSERT_EQ(table.Open(m_Drive.Path("fox.dbf").c_str(), 0), 0);
    {
        QVCDbfRecord key(&table), found(&table);
        ASSERT_EQ(key.SetFieldText(0, "TWO"), 0);
        u32 count = 0;
        EXPECT_EQ(found.Search(key, QVCDbfRecord::kSearchFirst, &count), 0);
    }
    ASSERT_EQ(table.Close(0), 0);
    EXPECT_EQ(m_Drive.Read("fox.dbf"), table0);
    EXPECT_EQ(m_Drive.Read("fox.fpt"), memo0);

    // A record that names the first record's memo; free text has no place in a memo field.
    ASSERT_EQ(table.Open(m_Drive.Path("fox.dbf").c_str(), 0), 0);
    QVCDbfRecord first(&table);
    // A table just opened stands on record 1, so this reads "ONE".
    ASSERT_EQ(first.ReadCurrent(), 0);
    u32 width = 0;
    // The text of a memo field is its block number, not the memo's words. Copying it by width
    // gives the terminated string SetFieldText takes.
    const char* block = first.GetFieldText(1, &width);
    ASSERT_NE(block, nullptr);
    QVCDbfRecord added(&table);
    ASSERT_EQ(added.SetFieldText(0, "THREE"), 0);
    ASSERT_EQ(added.SetFieldText(1, std::string(block, width).c_str()), 0);
    ASSERT_EQ(table.Append(added), 0);
    QVCDbfRecord text(&table);
    // This goes to a record of its own because a refused value leaves its error in the record.
    EXPECT_EQ(text.SetFieldText(1, "free text"), kDbfInvalidArgument);
    ASSERT_EQ(table.Close(0), 0);

    const std::string check =
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open()\n"
        "print(len(t))\n"
        "for r in t:\n"
        "    print('%s|%s' % (r[0].strip(), r[1]))\n"
        "t.close()\n";
    out = RunPython(check, m_Drive.HostPath("fox.dbf"), &ok);
    ASSERT_TRUE(ok) << out;
    // "ONE" and "THREE" name the same block, so both show the same memo.
    EXPECT_EQ(out, "3\nONE|first memo\nTWO|second memo\nTHREE|first memo\n");
}

} // namespace
