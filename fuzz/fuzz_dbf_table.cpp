/*
 * Writes the input to a temporary drive as a table file and, if it opens, runs the table and
 * record calls over it: a bounded walk, two searches and a counter update.
 */
#include "shell/dbf_table.h"
#include "temp_drive.h"

#include <cstdint>
#include <string>

// Arbitrary bytes as a dBase table: opened, walked, searched and counted in, then closed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testsupport::TempDrive drive('F');
    drive.Write("t.DBF", std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = drive.Path("t");
    QVCDbfTable table;
    if (table.Open(path.c_str(), 0) != 0) return 0;
    // Stops at 64 records, so a header claiming a huge count cannot make the run slow.
    for (u32 n = 0; n < 64 && table.Skip(1) == 0; ++n) {
        QVCDbfRecord record(&table);
        record.ReadCurrent();
        i32 value = 0;
        for (u32 f = 0; f < table.GetFieldCount(); ++f) record.GetFieldInt(f, &value);
    }
    // The walk may have ended on a failed Skip; its error is dropped so that the searches start
    // without it.
    table.ClearError();
    if (table.GetRecordCount() > 0) {
        table.GoTo(1);
        QVCDbfRecord key(&table);
        key.SetFieldText(0, "HOME");
        QVCDbfRecord found(&table);
        u32 count = 0;
        found.Search(key, QVCDbfRecord::kSearchAll | QVCDbfRecord::kSearchIgnoreCase, &count);
        // Likewise keeps the first search's outcome from carrying over into the counting one.
        found.ClearError();
        found.Search(key, QVCDbfRecord::kSearchCount, &count);
    }
    table.AddToCounter("HOME", 1);
    table.Close(0);
    return 0;
}
