#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A zip archive written entry by entry, as an .xlsx file is stored. An entry's content is
// appended in pieces; a thread of the archive deflates and writes each piece while the
// caller makes the next, so that a large sheet is never held whole and its compression
// costs little time. An entry's checksum and sizes are written into its header when the
// entry ends.
//
// The first failure is kept (failure()); everything after it does nothing, and close()
// reports it. Archives of 4 GB and more (which would need the zip64 extension) are refused.
class ZipArchive {
public:
    // level: the deflate level, 1 (fastest) to 9 (smallest).
    explicit ZipArchive(const QString &path, int level = 1);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Creates or replaces the file. False, with failure() saying why, when it cannot.
    bool open();
    // Starts an entry named name (ASCII, "/" between folders); ends the one before.
    void beginEntry(const char *name);
    // Appends to the entry begun last.
    void append(const char *data, size_t size);
    void append(const std::string &text) { append(text.data(), text.size()); }
    // Ends the last entry, writes the archive's directory and closes the file. True when
    // the whole archive was written.
    bool close();

    // Why the archive could not be written, in Russian; empty while all goes well. Read it
    // after open() or close().
    const QString &failure() const { return failure_; }

private:
    struct Entry {
        std::string name;
        uint32_t crc = 0;
        uint64_t packed = 0;
        uint64_t size = 0;
        uint64_t offset = 0;
    };
    struct Deflater;

    void endEntry();
    // Hands the content appended so far to the deflating thread; last ends the entry's stream.
    void handOver(bool last);
    // On the deflating thread: one piece of the current entry.
    void deflatePiece(const std::string &piece, bool last);
    void writeOut(const char *data, size_t size);
    void fail(const QString &why);
    // The file refused a write, a seek or a flush.
    void failWriting();
    bool failed() const;

    QFile file_;
    int level_;
    QString failure_;
    std::vector<Entry> entries_;
    bool inEntry_ = false;
    std::string pending_;   // entry content not yet handed over
    std::string packedOut_; // the deflater's output buffer
    std::unique_ptr<Deflater> deflater_;
    uint16_t dosTime_ = 0;
    uint16_t dosDate_ = 0;
};

} // namespace platform
