#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// The developer options' property sheet of six pages, and the file and folder choosers it uses.

// The controls of the pages (dialog resources "IDD_SETPROP1" to "IDD_SETPROP6").
enum : int {
    kOptDeveloper = 1001,
    kOptDisableDialog = 1002,
    kOptDisplayHotspots = 1003,
    kOptDisplayPageNames = 1004,
    kOptUseMunge = 1005,
    kOptUseScrunge = 1006,
    kOptSmallBox = 1010,
    kOptLargeBox = 1011,
    kOptReenableNote = 1012,
    kOptDataPath = 1021,
    kOptChooseDataPath = 1022,
    kOptPagesPath = 1024,
    kOptChoosePagesPath = 1025,
    kOptQuit = 1030,

    kOptVolumeLabel = 2002,
    kOptEditor = 2004,
    kOptChooseEditor = 2005,
    kOptMungePath = 2007,
    kOptChooseMungePath = 2008,
    kOptMungeFile = 2010,
    kOptScrungeDebug = 2011,
    kOptForceScreenPaint = 2012,
    kOptUncompressedDibs = 2013,
    kOptCentred = 2014,
    kOptXLabel = 2015,
    kOptX = 2016,
    kOptYLabel = 2017,
    kOptY = 2018,
    kOptSmallPositionBox = 2020,
    kOptLargePositionBox = 2021,

    kOptLogErrors = 3001,
    kOptKeepLog = 3002,
    kOptTesting = 4001,

    // Project rows: the name, value and numeric box of row r are kOptLabelName + 4 r, + 1 and + 2.
    kOptLabelName = 5001,
    kOptLabelValue = 5002,
    kOptLabelNumeric = 5003,
    kOptLabelRowStep = 4,
};

// The modal sheet, owned by the main window and captioned with the product name; a sheet that cannot be
// shown is reported and start-up goes on.
void ShowDeveloperOptions();

// The open-file chooser: the filter's last character separates its parts. On success file becomes the
// chosen path; answers the chooser's result.
i16 ChooseFile(QVCString& file, const QVCString& initialFolder, const QVCString& title, const QVCString& filter);
// The chooser whose Cancel button, renamed "Select", answers the folder shown; file becomes that folder
// when no file was chosen.
i16 ChooseFolderDialog(QVCString& file, const QVCString& initialFolder, const QVCString& title,
                       const QVCString& filter);
// A folder chosen by the developer.
QVCString ChooseFolder();
// The drive and folder of a path ("C:\A\B.EXE" gives "C:\A\").
void GetFolderOfPath(const char* path, char* out, std::size_t size);
