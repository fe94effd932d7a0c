#pragma once

// The SAX writer of Wine's XML service refuses putDocumentLocator, so its reader stops at the first event. While this
// object lives, the reader class that the library creates is the real reader with a content handler that accepts the
// locator and passes every other event on. COM must be initialised on the thread, and stay so until it ends.
class ForgivingSaxReader
{
public:
    ForgivingSaxReader();
    ForgivingSaxReader(const ForgivingSaxReader&) = delete;
    ForgivingSaxReader& operator=(const ForgivingSaxReader&) = delete;
    ~ForgivingSaxReader();

private:
    unsigned long m_ulCookie = 0;
};
