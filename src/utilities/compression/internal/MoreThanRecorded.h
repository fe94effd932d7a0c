#pragma once

// Raised by a form of CompressedBuffer::UncompressData that finds, before expanding anything, that a state's data
// holds more than its footer says. CompressedBuffer answers for it as for data that expanded past the footer's size;
// it never leaves the library.
struct MoreThanRecorded
{
};
