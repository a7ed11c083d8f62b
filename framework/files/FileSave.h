// Putting a saved text in place: finding the file a path names, replacing it or
// rewriting it, copying what is attached to it, locking it against other saves
// and syncing it to the disk.
//
// A save never does what opening the target for writing would not allow. The
// target is opened as a plain open for writing opens it, links followed by the
// kernel (its link protections, its guard of other users' files in shared
// sticky folders and its limit on link chains apply): the kernel decides in
// that open, one that may create but does not cut, whether it may reach the
// file the path names there, and only the file it opened is written. A target
// that cannot be opened so, or created, is not written. That is the one open of
// the target that writes: what the path names is looked at before only through
// a descriptor that opens nothing (O_PATH), so a FIFO's reader never sees a
// writer come and go before the text. A device, a FIFO or any other file that
// is not a regular file is written in place as the text comes, opened once,
// without blocking: a FIFO without a reader refuses the save at once instead of
// holding the caller (and the applet's parameter lock) until a reader comes.
// Each piece of the text is written whole, however often a signal the thread
// handles interrupts the write. It is not synced. A regular file reached
// through the name of an open descriptor (/dev/stdout, /dev/fd/N,
// /proc/PID/fd/N, directly or through links) is the file that descriptor
// writes: it is rewritten in place through the open, as a plain open writes it,
// never replaced. A name of a descriptor that is not open names nothing, as for
// a plain open, however the save's own descriptors are numbered meanwhile, and
// no file is ever made in /proc.
//
// For a regular file the text is written at the end of the save, under an
// exclusive lock of the file (an open-file-description write lock, which only
// those who may write the file can take), so that saves from several objects or
// processes follow each other and the file is always one of them, whole. A save
// waits for another save's lock however long it is held; a read lock, which
// anyone who may read the file can take, holds it only a moment: then the file
// is written without the lock. One exception follows: two saves that both
// waited out such a lock are not kept apart, and where both rewrite the file in
// place they can leave neither text whole (one text followed by zero bytes),
// both answering success. A lock the calling process holds itself (a POSIX
// lock) holds its save not at all: the file is written without the lock, and
// the save's close lets go of the process's POSIX locks of the file, as any
// close of it does. A save that waited for the lock while another replaced the
// file starts again with the file now under the name, however often that
// happens.
//
// A save removes or replaces only what it provably made: a file it did not make
// is replaced by one equal to it in all but the content, or rewritten in place;
// it removes only a file it made itself without a name, or with O_EXCL in the
// folder where the look found no file. The open that writes a file found is one
// that may create, as a plain open: where the file went between the first look
// and that open, the open makes one, which nothing tells apart from a file
// found, and it is written as one (so a failed save then leaves it empty, as a
// plain open leaves it). Otherwise a save that fails before its new file is
// named leaves every name as it was. Every step after the open happens relative
// to one descriptor of the folder holding the file opened, checked to hold that
// very file: the new content is written to a file without a name in that
// folder, given the owner, group, mode, access control list and extended
// attributes of the old file, synced, named with a hidden temporary name
// (".kelo-save-" and 16 hexadecimal digits drawn from the kernel's random
// source, tried until one is free, so nobody can take it beforehand) and
// renamed over it, and the folder is synced, so that a failed save leaves the
// old file as it was (unless only the folder's sync failed, below), a killed
// one leaves nothing behind, and a save that answered success survives a power
// cut that follows. One exception: the process ending between naming the new
// file and renaming it leaves the hidden name. Every signal that can be held is
// held in the saving thread for those two calls, so that happens only for a
// SIGKILL, or for a signal whose action ends the process and that another
// thread of the process does not block, landing between them. The name then
// holds a whole copy of the new content and may be deleted. (On a file system
// without files that have no name the new file carries the hidden name from the
// start, and a kill while it is written can leave it incomplete.)
//
// A file that cannot be replaced so without changing what it is (several hard
// links, another owner that cannot be kept, a folder the caller may not write
// or whose names can be neither renamed nor removed (append-only or immutable),
// attributes that cannot be copied, no such folder to be found) is rewritten in
// place through the descriptor opened, room reserved first where the file
// system can reserve it, so that a full disk or a file size limit leaves it
// untouched; where the file system cannot, it is written as a plain open would
// write it. It is synced before the save answers. A kill or a power cut during
// that rewrite can leave it damaged, as for any program writing in place.
//
// A new file, also one that a link to a missing file points at, is written in
// its folder, synced and named only when it is whole, never over a file that
// appeared meanwhile (that file is then written as any file found); the folder
// is synced after. It is written without a name where the file system has such
// files, else under a hidden name that a rename which never overwrites, or a
// hard link, gives it. Where neither can (and in a folder whose names cannot be
// removed, where a hidden name would stay) it is made under its own name, only
// if that is free, and removed again when it cannot be written whole, where the
// folder lets it be removed; a kill while it is written there leaves it
// incomplete. A copy written under a hidden name that could not be given is
// removed before, so a new file needs room for itself only.
//
// Syncing: the data of every file written goes to the disk before the file gets
// its name, or before the save answers for a file rewritten in place; a folder
// is synced through a descriptor of it opened for reading, or, where the caller
// may not read it, by syncing its whole file system. A file or file system that
// cannot be synced at all is written as it is; a sync that fails otherwise
// fails the save. Where only the folder's sync failed, the name already holds
// the new text, whole.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>

namespace kelo::files {

// A file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(std::exchange(other.fd, -1));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    int release() { return std::exchange(fd, -1); }
    void reset(int next = -1);

private:
    int fd = -1;
};

// Writes the whole text to fd: from offset 0 when fromStart (a regular
// file), else where the file stands (a device or a FIFO); a write
// interrupted by a handled signal, or cut short, goes on. False when a write
// fails.
bool writeAll(int fd, std::string_view text, bool fromStart = false);

// Opens path with the flags (and mode, for a file the open makes), without
// blocking in the open itself (a FIFO without a reader or writer would hang
// it); the descriptor then blocks as usual. The descriptor, or -1.
int openWithoutBlocking(const char* path, int flags, mode_t mode = 0666);

// One save of a text to a path, from the look at the target to the text in
// place. A save not finished changes nothing.
class FileSave {
public:
    FileSave() = default;
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Readies path to be written. A target that is not a regular file is
    // opened for writing into direct, to be written as the text comes; a
    // regular file, or a new one, waits for finish. False when the target
    // cannot be opened for writing or created.
    bool prepare(std::string path, Descriptor& direct);
    // Puts text in place of the target readied; false when it was not
    // written whole and synced. Ends the save either way.
    bool finish(std::string_view text);
    // Drops a save not finished: the old file stays as it was.
    void abandon();

private:
    // Readies the target asked for, as prepare does, starting again while
    // others change the path.
    bool begin(Descriptor& direct);
    // Readies a new file with that name in folder; false when the caller
    // may not create one there.
    bool createIn(Descriptor folder, std::string name);
    // How naming a new file ended: taken when a file appeared under the name.
    enum class Named { yes, failed, taken };
    // Writes text to the new file readied and names it once whole and synced.
    Named nameNewFile(std::string_view text);
    // Where no name can be given to a file made apart (no rename that never
    // overwrites, no hard links): makes the new file under its own name,
    // only if free, and removes it when the text cannot be written whole.
    Named makeUnderOwnName(std::string_view text);

    // The path asked for, and either the target opened for writing or, for
    // a new file, its folder, its name there and the file without a name
    // made for it (none where the file system has none).
    std::string target;
    Descriptor opened;
    bool linkedAtOpen = false;       // whether the file opened had a name then
    bool throughDescriptor = false;  // opened through the name of an open descriptor
    Descriptor folder;
    std::string name;
    Descriptor unnamed;
};

}  // namespace kelo::files
