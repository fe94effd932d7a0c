#pragma once

// What every cabinet made in memory has in common, and the records of the Microsoft Cabinet format as they are stored.

#include <windows.h>

namespace cabinet
{

// The one file inside.
constexpr char kszPlainFileName[] = "//Uncompressed-Data//";

#pragma pack(push, 1)

struct Header
{
    char signature[4] = {'M', 'S', 'C', 'F'};
    DWORD reserved1 = 0;
    DWORD cbCabinet;
    DWORD reserved2 = 0;
    DWORD coffFiles;
    DWORD reserved3 = 0;
    BYTE versionMinor = 3;
    BYTE versionMajor = 1;
    WORD cFolders = 1;
    WORD cFiles = 1;
    WORD flags = 0;
    WORD setID = 0;
    WORD iCabinet = 0;
};

struct Folder
{
    DWORD coffCabStart;
    WORD cCFData = 1;
    WORD typeCompress;
};

// Followed by the name.
struct File
{
    DWORD cbFile;
    DWORD uoffFolderStart = 0;
    WORD iFolder = 0;
    WORD date;
    WORD time;
    WORD attribs = 0;
};

// Followed by the data.
struct DataBlock
{
    DWORD csum = 0; // none
    WORD cbData;
    WORD cbUncomp;
};

#pragma pack(pop)

} // namespace cabinet
