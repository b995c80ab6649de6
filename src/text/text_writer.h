#pragma once

#include "text/formats.h"

class QVCDeviceMetrics;
class QVCStyleState;
class QVCFont;
struct QVCCharString;

// The changes between two formats in an output format (0 plain, 1 16-bit, 2 markup, 3 RTF); a null previous
// one stands for the defaults, and markup then starts from its reset command.
void WriteFontChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device, QVCFont* font,
                     QVCFont* previous);
void WriteCharFormatChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                           const QVCCharFormat& charFormat, const QVCCharFormat* previous);
void WriteParFormatChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                          const QVCParFormat& parFormat, const QVCParFormat* previous);
void WriteIndentChange(QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device,
                       const QVCIndentTable& table, const QVCIndentTable& previous, u16 right);
// A whole style from nothing: paragraph format, character format and font, and in markup the case mode,
// the letter spacing and the raw-code flag.
void WriteStyleState(QVCStyleState& style, QVCCharString& out, u32 format, u32 options, QVCDeviceMetrics* device);
