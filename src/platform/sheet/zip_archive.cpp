/*
 * Content flows from the caller's thread, which gathers it into pieces and queues them, to a
 * second thread that deflates each piece, updates the entry's checksum and sizes, and writes the
 * output to the file. open() must come first: it creates the file, the raw deflate stream and that
 * thread. beginEntry writes a local header with zeroed checksum and sizes. endEntry hands over the
 * final piece, waits for the thread to go idle, then seeks back to fill those fields in. close()
 * ends any open entry, stops the thread and appends the central directory and its end record; the
 * last entry, the file position and packedOut_ are shared by both threads.
 */
#include "platform/sheet/zip_archive.h"

#include <QDateTime>

#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Content is deflated in pieces of this size; the deflater's output is written in pieces
// of the same size. At most kQueued pieces wait for the deflating thread.
constexpr size_t kPiece = 256 * 1024;
constexpr size_t kQueued = 3;
// Sizes, offsets and the directory's end are refused at or above this, so every value written fits
// its 32-bit field.
constexpr uint64_t kZipLimit = std::numeric_limits<uint32_t>::max();

// Zip fields are little-endian, low byte first: 0x0102 gives the bytes 02 01.
void put16(std::string &out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
void put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

} // namespace

// The deflating thread, its stream and the pieces waiting for it.
struct ZipArchive::Deflater {
    z_stream stream{};
    // Set only once deflateInit2 succeeded, so the destructor ends only an initialised stream.
    bool ready = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::string, bool>> pieces; // content, ends the entry
    // True while a popped piece is deflated outside the lock, so waitIdle cannot return between
    // the pop and the write.
    bool working = false;
    // The thread returns only once this is set and the queue is empty, so pieces already queued
    // are still written.
    bool stopping = false;
    // Atomic because both threads test it without holding the mutex.
    std::atomic<bool> failed{false};
    std::thread thread;

    void run(ZipArchive &archive) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !pieces.empty(); });
            if (pieces.empty()) return;
            auto [piece, last] = std::move(pieces.front());
            pieces.pop_front();
            working = true;
            // The lock is released while deflating so the caller can queue the next piece; the
            // notify wakes a handOver waiting for room.
            lock.unlock();
            changed.notify_all();
            archive.deflatePiece(piece, last);
            lock.lock();
            working = false;
            changed.notify_all();
        }
    }
    // Waits until every piece handed over is written.
    void waitIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return pieces.empty() && !working; });
    }
    void stop() {
        // Not joinable when open() failed before starting the thread, or when close() already
        // stopped it; this lets the destructor call stop() again.
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    ~Deflater() {
        stop();
        if (ready) deflateEnd(&stream);
    }
};

ZipArchive::ZipArchive(const QString &path, int level) : file_(path), level_(level) {
    // Entries carry the time they were written, as the archive's readers show it.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Hours in bits 11–15, minutes in 5–10, seconds halved in 0–4: 14:30:45 gives
    // (14<<11)|(30<<5)|22 = 29654.
    dosTime_ = uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    // The year is stored as an offset from 1980 in bits 9–15, so earlier years are clamped to
    // 1980.
    dosDate_ = uint16_t(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
}

ZipArchive::~ZipArchive() {
    deflater_.reset(); // the thread stops before the file closes
}

// Both threads may fail: the flag says so to either at once, and the first failure's
// reason is kept. The reason is read only once the deflating thread is idle.
void ZipArchive::fail(const QString &why) {
    if (deflater_) {
        // exchange returns the old value, so of two racing calls only the one that flipped the
        // flag writes failure_.
        if (deflater_->failed.exchange(true)) return;
        failure_ = why;
    } else if (failure_.isEmpty()) {
        failure_ = why;
    }
}

void ZipArchive::failWriting() { fail(QStringLiteral("файл нельзя записать (%1)").arg(file_.errorString())); }

// Before open() there is no deflater and the reason's emptiness is the flag; afterwards the atomic
// is read, since failure_ may be written on the other thread.
bool ZipArchive::failed() const { return deflater_ ? deflater_->failed.load() : !failure_.isEmpty(); }

bool ZipArchive::open() {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("файл нельзя создать (%1)").arg(file_.errorString()));
        return false;
    }
    deflater_ = std::make_unique<Deflater>();
    // Negative window bits give raw deflate data without zlib's header and trailer, the form zip
    // entries hold.
    if (deflateInit2(&deflater_->stream, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail(QStringLiteral("не хватает памяти для сжатия"));
        return false;
    }
    deflater_->ready = true;
    packedOut_.resize(kPiece);
    // Started last, once the stream and packedOut_ are ready for deflatePiece.
    deflater_->thread = std::thread([this] { deflater_->run(*this); });
    return true;
}

void ZipArchive::writeOut(const char *data, size_t size) {
    // After a failure every write is dropped, so nothing more reaches the file.
    if (failed() || size == 0) return;
    if (file_.write(data, qint64(size)) != qint64(size))
        failWriting();
}

void ZipArchive::beginEntry(const char *name) {
    if (inEntry_) endEntry();
    if (failed()) return;
    if (!file_.isOpen() || !deflater_ || !deflater_->ready) {
        fail(QStringLiteral("файл не открыт"));
        return;
    }
    Entry e;
    e.name = name;
    e.offset = uint64_t(file_.pos());
    if (e.offset >= kZipLimit) {
        fail(QStringLiteral("книга больше 4 ГБ"));
        return;
    }
    // The local header; its checksum and sizes are filled in when the entry ends.
    std::string header;
    // Signature, version, flags, method, time and date take 4+2+2+2+2+2 = 14 bytes, so the
    // checksum sits at offset 14, where endEntry seeks.
    put32(header, 0x04034b50);
    put16(header, 20);  // version needed: deflate
    put16(header, 0);   // flags
    put16(header, 8);   // deflated
    put16(header, dosTime_);
    put16(header, dosDate_);
    put32(header, 0);   // checksum
    put32(header, 0);   // packed size
    put32(header, 0);   // size
    put16(header, uint16_t(e.name.size()));
    put16(header, 0);   // no extra field
    header += e.name;
    writeOut(header.data(), header.size());
    // The previous entry was finished with Z_FINISH and endEntry waited for the thread, so the
    // reset does not race deflatePiece.
    deflateReset(&deflater_->stream);
    entries_.push_back(std::move(e));
    inEntry_ = true;
    pending_.clear();
    pending_.reserve(kPiece);
}

void ZipArchive::append(const char *data, size_t size) {
    if (!inEntry_ || failed()) return;
    pending_.append(data, size);
    // A single append larger than kPiece is handed over whole, so a piece can exceed kPiece.
    if (pending_.size() >= kPiece) handOver(false);
}

void ZipArchive::handOver(bool last) {
    Deflater &d = *deflater_;
    {
        std::unique_lock lock(d.mutex);
        // Blocks the caller while kQueued pieces wait, so at most that many, plus the one being
        // deflated and pending_, are held.
        d.changed.wait(lock, [&d] { return d.pieces.size() < kQueued; });
        d.pieces.emplace_back(std::move(pending_), last);
    }
    d.changed.notify_all();
    // Gives the moved-from string a known empty state before reuse.
    pending_ = std::string();
    if (!last) pending_.reserve(kPiece);
}

void ZipArchive::deflatePiece(const std::string &piece, bool last) {
    if (failed()) return;
    Entry &e = entries_.back();
    // The checksum and size count the uncompressed bytes; packed counts the deflater's output
    // below.
    e.crc = uint32_t(crc32_z(e.crc, reinterpret_cast<const Bytef *>(piece.data()), piece.size()));
    e.size += piece.size();
    z_stream &z = deflater_->stream;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
    z.avail_in = uInt(piece.size());
    int result = Z_OK;
    // With Z_NO_FLUSH the loop stops once deflate leaves output room, as all input is then taken;
    // with Z_FINISH it runs until Z_STREAM_END, so the stream's final bytes are written too.
    do {
        z.next_out = reinterpret_cast<Bytef *>(packedOut_.data());
        z.avail_out = uInt(packedOut_.size());
        result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) {
            fail(QStringLiteral("ошибка сжатия"));
            return;
        }
        const size_t produced = packedOut_.size() - z.avail_out;
        e.packed += produced;
        writeOut(packedOut_.data(), produced);
    } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    // Checked after the piece is written; the first size at or above the limit fails the archive.
    if (e.size >= kZipLimit || e.packed >= kZipLimit) fail(QStringLiteral("книга больше 4 ГБ"));
}

void ZipArchive::endEntry() {
    if (!inEntry_) return;
    // Cleared first, so an entry that failed is not ended a second time.
    inEntry_ = false;
    if (failed()) return;
    handOver(true);
    // Waiting makes the checksum and sizes final and leaves the file position after the entry's
    // last byte before seeking back.
    deflater_->waitIdle();
    if (failed()) return;
    const Entry &e = entries_.back();
    std::string sizes;
    put32(sizes, e.crc);
    put32(sizes, uint32_t(e.packed));
    put32(sizes, uint32_t(e.size));
    const qint64 end = file_.pos();
    // Offset 14 is the checksum, followed by the packed size and the size, the order put into
    // sizes.
    if (!file_.seek(qint64(e.offset) + 14)) {
        failWriting();
        return;
    }
    writeOut(sizes.data(), sizes.size());
    // Back to the end, so the next header or the directory follows the entry's data.
    if (!failed() && !file_.seek(end)) failWriting();
}

bool ZipArchive::close() {
    endEntry();
    // Joining the thread first keeps the directory writes from overlapping its writes.
    if (deflater_) deflater_->stop();
    if (!failed() && file_.isOpen()) {
        const uint64_t start = uint64_t(file_.pos());
        std::string directory;
        for (const Entry &e : entries_) {
            put32(directory, 0x02014b50);
            put16(directory, 20);  // made by: version 2.0
            put16(directory, 20);  // version needed
            put16(directory, 0);   // flags
            put16(directory, 8);   // deflated
            put16(directory, dosTime_);
            put16(directory, dosDate_);
            put32(directory, e.crc);
            put32(directory, uint32_t(e.packed));
            put32(directory, uint32_t(e.size));
            put16(directory, uint16_t(e.name.size()));
            put16(directory, 0);   // extra field
            put16(directory, 0);   // comment
            put16(directory, 0);   // disk
            put16(directory, 0);   // internal attributes
            put32(directory, 0);   // external attributes
            put32(directory, uint32_t(e.offset));
            directory += e.name;
        }
        const auto directorySize = uint32_t(directory.size());
        // Entry counts are 16-bit fields; after this fail, writeOut drops the whole directory.
        if (start + directorySize >= kZipLimit || entries_.size() >= 0xffff) fail(QStringLiteral("книга больше 4 ГБ"));
        // End record: disk numbers 0, the entry count on this disk and in all, the directory's
        // size and start, and no comment.
        put32(directory, 0x06054b50);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, uint16_t(entries_.size()));
        put16(directory, uint16_t(entries_.size()));
        put32(directory, directorySize);
        put32(directory, uint32_t(start));
        put16(directory, 0);
        writeOut(directory.data(), directory.size());
    }
    if (file_.isOpen()) {
        // Flushed even after a failure, so the file is closed in every case.
        if (!file_.flush()) failWriting();
        file_.close();
    }
    return !failed();
}

} // namespace platform
