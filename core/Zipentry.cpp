/*
 * Unpacks one named entry from a zip archive in memory by giving minizip a set of file callbacks
 * that work on a byte view. UnzipNamedEntry opens the archive and locates the entry, and
 * ReadCurrentEntry checks its size, reads it and has its CRC verified. The archive is not copied,
 * so its bytes must stay valid during the call.
 */
#include "core/Zipentry.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace {

// minizip reads through these callbacks; the "file" is the archive in memory.
struct MemoryFile {
    std::string_view bytes;
    uint64_t position = 0;
};

voidpf OpenMemory(voidpf opaque, const void* /*name*/, int /*mode*/)
{
    // The opaque pointer is the MemoryFile itself; returning it makes it the stream that the other
    // callbacks receive.
    return opaque;
}

uLong ReadMemory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    const uint64_t left = file->bytes.size() - file->position;
    // Cut to what is left, so a read at the end returns fewer bytes or 0, as a file would.
    const uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return count;
}

uLong WriteMemory(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/)
{
    return 0;
}

ZPOS64_T TellMemory(voidpf /*opaque*/, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->position;
}

long SeekMemory(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = file->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = file->bytes.size();
        break;
    default:
        return -1;
    }
    // Compared by subtraction because base + offset could wrap. In 100 bytes at position 40, an
    // offset of 60 is accepted and 61 refused. Position thus never passes the end, which
    // ReadMemory's own subtraction relies on.
    if (offset > file->bytes.size() - base)
        return -1;
    file->position = base + offset;
    return 0;
}

int CloseMemory(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

int ErrorMemory(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

bool ReadCurrentEntry(unzFile zip, std::string& text, size_t maxSize)
{
    unz_file_info64 info{};
    // The stated size is checked before any memory is taken for it. Bit 0 of the flags marks an
    // encrypted entry.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > maxSize || (info.flag & 1) != 0)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    text.assign(static_cast<size_t>(info.uncompressed_size), '\0');
    const int read =
        text.empty() ? 0 : unzReadCurrentFile(zip, text.data(), static_cast<unsigned>(text.size()));
    // Closing checks the entry's CRC once the whole of it was read.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    // A short read, a read error or a CRC mismatch each fail the entry.
    return read == static_cast<int>(text.size()) && closed;
}

} // namespace

bool UnzipNamedEntry(std::string_view archive, const char* name, std::string& text, size_t maxSize)
{
    text.clear();
    MemoryFile file{archive};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    // minizip keeps this pointer, so the file must outlive the handle, which is closed before
    // returning.
    functions.opaque = &file;
    unzFile zip = unzOpen2_64("archive", &functions);
    if (zip == nullptr)
        return false;
    // The 1 asks for a case-sensitive name match.
    const bool found = unzLocateFile(zip, name, 1) == UNZ_OK;
    const bool read = found && ReadCurrentEntry(zip, text, maxSize);
    unzClose(zip);
    // A failed CRC is noticed only after the text was filled, so the text is emptied here.
    if (!read)
        text.clear();
    return read;
}
