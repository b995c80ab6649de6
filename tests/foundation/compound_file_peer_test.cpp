/*
 * Checks the compound file reader and the fixtures' writer against independent programs, so that a
 * mistake the two share does not go unnoticed. One direction lays out stubs and plain streams as
 * host files, lets gsf pack them into an index file and opens the members through path streams.
 * The other writes an index with CompoundFileWriter and compares what olefile lists with what was
 * put in. Tests are skipped where the needed tool is missing, and the index files opened must all
 * be closed again at the end.
 */
#include "compound_file_writer.h"
#include "foundation/doc_file.h"
#include "foundation/doc_file_path_stream.h"
#include "temp_drive.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

// Compound files written by other programs (libgsf's "gsf createole") are read member by member, and
// the files our fixtures write are read back by Python's olefile.
namespace {

using testsupport::TempDrive;

// True when the shell command exits with 0. Its output is thrown away, so a missing tool leaves no
// noise in the test log.
bool Have(const std::string& probe) {
    return std::system((probe + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects the standard output of a command. The exit status is not looked at, and a command that
// cannot be started gives an empty string, which then fails the caller's comparison.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// i * 37 alone would repeat every 253 bytes. The i >> 7 term moves the sequence on by one every
// 128 bytes, so a block read from the wrong place shows up.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 37 + seed * 101 + (i >> 7)) % 253);
    return s;
}

QVCWideName Name(const std::string& text) {
    QVCWideName n;
    n.SetFromNarrow(text.c_str());
    return n;
}

TEST(CompoundFilePeers, MembersOfAFileWrittenByGsf) {
    if (!Have("command -v gsf")) GTEST_SKIP() << "gsf (Debian package libgsf-bin) is not installed";
    TempDrive drive('G');
    // Stubs in storages, plain streams at the root: a small one and one above the mini-stream cutoff.
    const std::map<std::string, std::string> members = {
        {"PICS/ONE.PNG", Pattern(5000, 1)},  {"PICS/TWO.BMP", Pattern(90, 2)},
        {"PICS/A.PNG", Pattern(113, 3)},     {"SND/CLICK.WAV", Pattern(20000, 4)},
        {"SND/NAV/GO.WAV", Pattern(640, 5)},
    };
    std::string data;
    for (const auto& [path, bytes] : members) {
        // The stub takes data.size() as the member's offset, so it has to be made before the bytes
        // are appended. The map is walked in name order: A.PNG lies at 0, ONE.PNG at 113, TWO.BMP
        // at 5113.
        drive.Write("src/" + path, testsupport::LinkStub(static_cast<u32>(data.size()),
                                                         static_cast<u32>(bytes.size()), bytes));
        data += bytes;
    }
    const std::string small = Pattern(300, 6), big = Pattern(6000, 7);
    drive.Write("src/README.TXT", small);
    drive.Write("src/BIG.BIN", big);
    drive.Write("PEER.MNG", data);
    const std::string src = drive.HostPath("src/");
    // gsf runs inside src so that the names given to it are relative and PICS and SND become
    // storages directly under the root.
    ASSERT_EQ(std::system(("cd " + src + " && gsf createole " + drive.HostPath("PEER.MNT") +
                           " PICS SND README.TXT BIG.BIN >/dev/null 2>&1")
                              .c_str()),
              0);

    for (const auto& [path, bytes] : members) {
        std::string member = drive.Path("PEER.MNT!" + path);
        for (char& c : member)
            if (c == '/') c = '!';
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(member), kModeRead, 0), kStreamOk) << member;
        // Ten bytes more than the member holds, so that a read going past its end is noticed.
        std::string got(bytes.size() + 10, '\0');
        u32 done = 0;
        ASSERT_EQ(s.Read(got.data(), 1, static_cast<u32>(got.size()), &done), kStreamOk);
        got.resize(done);
        EXPECT_EQ(got, bytes) << member;
    }

    // Streams that are no stubs read at the reader's level: their first 512 bytes.
    QVCDocFile* root = nullptr;
    ASSERT_EQ(OpenDocFile(Name(drive.Path("PEER.MNT")), &root), kStreamOk);
    for (const auto& [name, bytes] :
         std::map<std::string, std::string>{{"README.TXT", small}, {"BIG.BIN", big}}) {
        QVCDocFileStream* stream = nullptr;
        ASSERT_EQ(root->OpenStream(Name(name), &stream), kStreamOk) << name;
        // The entry keeps the full size, 6000 for BIG.BIN, although a read at this level stops at
        // 512.
        EXPECT_EQ(stream->Entry().m_Size, bytes.size());
        std::string head(600, '\0');
        u32 done = 0;
        EXPECT_EQ(stream->Read(head.data(), 600, &done), kStreamOk);
        head.resize(done);
        EXPECT_EQ(head, bytes.substr(0, 512)) << name;
        // Streams and roots opened at this level are given back by hand. One left out would keep
        // the index file open and fail the count below.
        ReleaseDocObject(stream);
    }
    ReleaseDocObject(root);
    EXPECT_EQ(StorageManager().Count(), 0u);
}

TEST(CompoundFilePeers, LargeFilesWrittenByGsfAndReadByOlefile) {
    // Past about 7 MB the FAT has more sectors than the header lists; gsf writes the directory after
    // the streams, so it is found only through the FAT sectors its DIFAT names.
    if (!Have("command -v gsf")) GTEST_SKIP() << "gsf (Debian package libgsf-bin) is not installed";
    TempDrive drive('L');
    // 7600000 bytes take 14844 sectors of 512 bytes. One FAT sector covers 128 of them, so at
    // least 116 are needed, and the header lists 109.
    const std::string bulk = Pattern(7600000, 8), one = Pattern(300, 9);
    drive.Write("src/BULK.BIN", bulk);
    drive.Write("src/PICS/ONE.PNG", testsupport::LinkStub(0, static_cast<u32>(one.size()), one));
    drive.Write("BIG.MNG", one);
    ASSERT_EQ(std::system(("cd " + drive.HostPath("src/") + " && gsf createole " + drive.HostPath("BIG.MNT") +
                           " BULK.BIN PICS >/dev/null 2>&1")
                              .c_str()),
              0);
    {
        // The inner block ends the stream's life before the open index files are counted.
        QVCDocFilePathStream s;
        ASSERT_EQ(s.OpenPath(Name(drive.Path("BIG.MNT!PICS!ONE.PNG")), kModeRead, 0), kStreamOk);
        std::string got(400, '\0');
        u32 done = 0;
        ASSERT_EQ(s.Read(got.data(), 1, 400, &done), kStreamOk);
        EXPECT_EQ(got.substr(0, done), one);
    }
    EXPECT_EQ(StorageManager().Count(), 0u);

    // Our writer's large files, read by olefile.
    const std::string python = "/usr/bin/python3";
    // A plain return and not a skip, since the half of the test that uses gsf has already run.
    if (!Have(python + " -c 'import olefile'")) return;
    testsupport::CompoundFileWriter w;
    w.SetTablesLast(true);
    w.AddStream("BULK", bulk);
    w.AddStream("PICS/ONE.PNG", one);
    drive.Write("OURS.MNT", w.Build());
    // The names are sorted in Python, so the order of the directory tree does not matter. Errors
    // are sent to the same output, so a Python failure appears in the comparison.
    const std::string listing = Output(python +
                                       " -c \"import olefile,sys\n"
                                       "o=olefile.OleFileIO(sys.argv[1])\n"
                                       "for p in sorted(o.listdir()): print('/'.join(p), o.get_size(p))\" " +
                                       drive.HostPath("OURS.MNT") + " 2>&1");
    EXPECT_EQ(listing, "BULK 7600000\nPICS/ONE.PNG 300\n");
}

TEST(CompoundFilePeers, OlefileReadsTheFilesOurFixturesWrite) {
    const std::string python = "/usr/bin/python3";
    if (!Have(python + " -c 'import olefile'"))
        GTEST_SKIP() << "olefile (Debian package python3-olefile) is not installed";
    TempDrive drive('H');
    testsupport::CompoundFileWriter w;
    // The three numbers are the value, the start and the length of the window. They end up in the
    // class id checked at the end, where 100 is stored low byte first and so reads 6400.
    w.AddStorage("PICS", 1, 0, 100);
    w.AddStream("PICS/ONE.PNG", Pattern(128, 1));
    // The sizes cover each way of storage: 128 and 1000 bytes go to the mini stream, 5000 are
    // above its cutoff of 4096, and EMPTY has no sectors at all. PICS/SUB is not added as a
    // storage of its own.
    w.AddStream("PICS/SUB/DEEP.BIN", Pattern(1000, 2));
    w.AddStream("TOP", Pattern(5000, 3));
    w.AddStream("EMPTY", "");
    w.SetMiniPadding(3);
    w.SetReversedMiniChains(true);
    drive.Write("OURS.MNT", w.Build());
    const std::string listing =
        Output(python +
               " -c \"import olefile,sys,hashlib\n"
               "o=olefile.OleFileIO(sys.argv[1])\n"
               "for p in sorted(o.listdir(streams=True,storages=False)):\n"
               "  d=o.openstream(p).read(); print('/'.join(p), len(d), hashlib.sha1(d).hexdigest())\n"
               "print('PICS', o.getclsid('PICS'))\" " +
               drive.HostPath("OURS.MNT"));
    // olefile names every stream with its size; the bytes are compared through their digests.
    for (const auto& [path, bytes] :
         std::map<std::string, std::string>{{"PICS/ONE.PNG", Pattern(128, 1)},
                                            {"PICS/SUB/DEEP.BIN", Pattern(1000, 2)},
                                            {"TOP", Pattern(5000, 3)},
                                            {"EMPTY", ""}}) {
        drive.Write("expect.bin", bytes);
        // The digest keeps the newline that print adds, so the search below matches up to the end
        // of the listing's line.
        const std::string sha = Output(python +
                                       " -c \"import hashlib,sys; print(hashlib.sha1(open(sys.argv[1],'rb')"
                                       ".read()).hexdigest())\" " +
                                       drive.HostPath("expect.bin"));
        const std::string expected = path + " " + std::to_string(bytes.size()) + " " + sha;
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\nin\n" << listing;
    }
    // The class id carries the value, the window start and its length.
    EXPECT_NE(listing.find("PICS 00000001-0000-0000-6400-000000000000"), std::string::npos) << listing;
}

} // namespace
