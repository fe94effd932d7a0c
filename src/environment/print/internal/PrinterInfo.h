#pragma once

#include "environment/print/Printer.h"

// The level at which the spooler gives each record.
template <class Record>
inline constexpr DWORD kdwInfoLevel = Record::kdwNotAPrinterInfoRecord;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_2W> = 2;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_4W> = 4;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_5W> = 5;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_7W> = 7;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_8W> = 8;
template <>
inline constexpr DWORD kdwInfoLevel<PRINTER_INFO_9W> = 9;

template <class Record>
Record* Printer::ReadInfo(HANDLE printer)
{
    return static_cast<Record*>(GetPrinterInfo(printer, kdwInfoLevel<Record>));
}

template <class Record>
bool Printer::ReadInfoText(HANDLE printer, wchar_t* Record::*field, CVString& text)
{
    text.Empty();
    const Record* info = ReadInfo<Record>(printer);
    if (info)
        text = info->*field;
    return info != nullptr;
}

template <class Record>
bool Printer::WriteInfo(HANDLE printer, Record& info)
{
    return SetPrinterInfo(printer, kdwInfoLevel<Record>, reinterpret_cast<BYTE*>(&info), 0);
}
