#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <cstdarg>
#include <vector>
#include <windows.h>

class LowRightsStorage;

// The library's free helper functions. All may be called from any thread.
class Q4UTIL_API VorlaUtilities
{
public:
    // ---- Text conversion and formatting

    // Convert a terminated text by the ANSI code page. Return the size with the terminator, which is the size needed
    // when out is null, or 0 on failure. The output is always terminated.
    static int WideCharStrToMultiByteStr(const wchar_t* text, char* out, size_t outBytes);
    static int MultiByteStrToWideCharStr(const char* text, wchar_t* out, size_t outUnits);

    // Convert between UTF-8 and UTF-16 bytes; a length of -1 takes the terminator along. Empty on failure.
    static ByteBuffer UTF8_Decode(const char* text, unsigned long length);
    static ByteBuffer UTF8_Encode(const wchar_t* text, unsigned long count);

    // As CVString::Format: %s takes wide text, in an 8-bit format too. The va_list forms leave the list null; beware
    // that a char* variable as the only argument selects them.
    static CVString formatString(const wchar_t* format, ...);
    static CVString formatString(const char* format, ...);
    static CVString formatString(const wchar_t* format, va_list& arguments);

    // The same, but any failure, a wild pointer included, gives the empty text.
    static CVString SafeFormatString(const wchar_t* format, ...) noexcept;
    static CVString SafeFormatString(const char* format, ...) noexcept;
    static CVString SafeFormatString(const wchar_t* format, va_list& arguments) noexcept;

    // The format itself; "!" when it is null or cannot be read.
    static CVString GetFormatStringSpecificationFromVariableArgList(const char* format);
    static CVString GetFormatStringSpecificationFromVariableArgList(const wchar_t* format);

    // A Win32 error as "5/0x5: " and the system's text, led by "GetLastError() = " when asked.
    static CVString FormatLastErrorDisplayString(unsigned long code, bool withPrefix);

    // ---- Searching, replacing and parsing

    enum NegativeNumAllowedEnum
    {
        NNAE_NEGATIVE_NOT_ALLOWED = 1,
        NNAE_NEGATIVE_ALLOWED = 2,
    };

    // The first match that lies within length bytes and before the terminator, or null.
    static char* SafeStrStrA(const char* text, const char* pattern, size_t length);
    // Appends the source to out with every match replaced; returns how many there were.
    static unsigned int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
        const char* source, unsigned long sourceLength, const char* find, const char* replacement, ByteBuffer& out);
    // Replaces matches, also those that replacing forms unless the replacement is the longer text. A replacement that
    // itself contains a match changes nothing.
    static CVString replaceSubString(const CVString& text, const CVString& find, const CVString& replacement);
    // A writable pointer to the text, which is unshared first.
    static wchar_t* getCharPtr(const CVString& text);
    // Appends the pieces that are not empty, last first. keepOrder then reverses all of out, earlier elements too.
    static void parseCharacterSeparatedStrings(std::vector<CVString>& out, const CVString& text, wchar_t separator,
                                               bool keepOrder, bool trim);

    // Cursor readers over text; false when nothing suitable is left or the number does not fit an int.
    static bool WalkBufferToGetNextCharacter(const wchar_t*& cursor, int& remaining, wchar_t& out);
    static bool WalkBufferToParseWholeDecimalNumber(const wchar_t*& cursor, int& remaining,
                                                    NegativeNumAllowedEnum allow, int& out);

    // ---- Paths and names

    // The full path of a module's file; null names the process's executable.
    static CVString getModuleName(HINSTANCE module);
    // The folder of that file, with its trailing backslash.
    static CVString getModulePath(HINSTANCE module);
    // The same two for this library.
    static CVString getModuleName();
    static CVString getModulePath();

    // What follows the last backslash.
    static CVString getFileNameFromFullPath(const CVString& path);
    // What comes before that, the backslash included.
    static CVString getPathFromFileName(const CVString& path);
    // These split at the last dot of the whole text, even one in a folder's name. The dot belongs to the extension.
    static CVString GetNameWithoutExtension(const CVString& name);
    static CVString GetNameWithoutExtensionOrSpaces(const CVString& name);
    static CVString GetExtensionFromFileName(const CVString& name);

    // Append the files, or the folders, that match a pattern in a folder and everywhere below it. Links to folders
    // are not followed, and the folders "." and ".." give nothing. False when the folder cannot be read.
    static bool FindFilesInSubdirectories(const CVString& folder, const CVString& pattern, bool fullPaths,
                                          std::vector<CVString>& out);
    static bool FindDirsInSubdirectories(const CVString& folder, const CVString& pattern, bool fullPaths,
                                         std::vector<CVString>& out);

    // Replaces each %NAME%, in any case, by its value and leaves unknown names as written. The environment is read
    // once, at first need; in the spooler and the isolation host it is the logged-on user's. Does not throw.
    static CVString ResolveEnvironmentVariables(const CVString& text);

    // ---- Names of stored things. Keys and files on users' machines bear these names, so the rules cannot change.

    static CVString GetPrinterPortsKey();
    static CVString GetLanFaxKey();
    static CVString GetLanFaxPreferencesKey();

    // A printer's name, up to its first comma, as the name of one registry key. Given its handle, the hidden
    // printer that renders for a remote one goes by the remote printer's name, without the server's domain.
    static CVString ConvertPrinterNameToRegistryKey(const CVString& printerName, HANDLE printer);
    static CVString ConvertPrinterNameToFilenameCompatible(const CVString& printerName, HANDLE printer);
    // A port's name, up to its first comma, as the name of a key or a file. A long IPP address is hashed.
    static CVString GetPrinterPortNameCompatibleWithRegistryAndFiles(const CVString& portName, bool unused = false);
    // Trims, turns what a file name cannot hold (except "*") into "_", and appends "_port" to a reserved name.
    static void MakeStringCompatibleWithFilenameCompatible(CVString& text);

    // ---- Encodings

    // Without flags the text is padded, and CR LF follows each 57 bytes' worth, even at the very end.
    static constexpr unsigned long kulBase64NoPadding = 1;
    static constexpr unsigned long kulBase64NoLineBreaks = 2;

    // Room that is enough; 0 for a negative length. The first throws ExceptionInvalidArgument from 512 MB on.
    static int Base64EncodeGetRequiredLength(int length, unsigned long flags = 0);
    static int Base64DecodeGetRequiredLength(int length);
    // *outLength gives the room and receives the count written; no terminator is. Returns 0 for a null pointer, a
    // negative length or less than the required room, else 1.
    static int Base64Encode(const unsigned char* data, int length, wchar_t* out, int* outLength,
                            unsigned long flags = 0);
    // Skips whatever is not a Base64 digit and stops at a 0 unit; a null text or a negative length decodes to nothing.
    // *outLength gives the room and receives the full count of bytes, also when they do not all fit, which alone
    // returns 0 (as does a null outLength).
    static int Base64Decode(const wchar_t* text, int length, unsigned char* out, int* outLength);

    // Percent-encodes the text's UTF-8 bytes, apart from ASCII letters, digits and "-.=_~".
    static CVString EncodeURI(const CVString& text);

    // Checks the form only: printable ASCII, a plain or quoted local part, and a domain with a dot.
    static bool IsEmailAddressValid(const CVString& address);
    static bool IsEmailAddressValid(const wchar_t* address);

    // ---- Names for debug output

    // Constant texts; a code without a name gives one that says so.
    static const wchar_t* DeviceCapabilitiesString(unsigned long index);
    static const wchar_t* DocumentEventString(int event);
    static const wchar_t* XpsDocumentEventString(int event);
    // The names of the bits of dmFields, joined by "|", eight to a line; "Undefined" for null.
    static CVString DevmodeDmFieldString(const DEVMODEW* mode);
    // These two are always empty.
    static const wchar_t* DevmodeModeString(unsigned long mode);
    static const wchar_t* HkeyString(HKEY key);
    // The four 16-bit parts, such as "5.1.2.3".
    static CVString GetDisplayableFileVersion(unsigned long long version);

    // ---- The desktop

    // 1 when the text has replaced what the clipboard held, else 0.
    static int PutStringOnClipboard(const wchar_t* text, HWND owner);
    // Draws a bitmap, less its pixels of one colour, into a window at the place of the target, usually a control of
    // that window. With stretch, at the target's size too.
    static void DrawTransparentBmp(HDC dc, HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                                   int stretch);
    static void DrawTransparentBmp(HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                                   int stretch);

    // ---- The process and the system

    // A name that is the same for the same texts and account, and differs between accounts.
    static CVString GetUniqueMutexName(const CVString& first, const CVString& second);
    // False for null and for INVALID_HANDLE_VALUE.
    static bool IsValidHandle(HANDLE handle);
    // HKEY_LOCAL_MACHINE in the spooler and its isolation host, HKEY_CURRENT_USER in any other process.
    static HKEY GetRegistryHiveByContext();
    // In an application or splwow64.exe: true once per logon of the user, when the logon time differs from the one
    // last kept in that section of the storage, which then keeps the new one. False elsewhere and for no storage.
    static bool DidLogonTimeChange(LowRightsStorage* storage, const CVString& section);
    // True when nobody may be there to see a window of this process.
    static bool MayBeANonInteractiveProcess();
    // Shows a message in the first active session, so also from a service, and waits for the button chosen.
    static int NoHangDebugMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned int flags);
};
