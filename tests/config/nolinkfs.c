// A small passthrough file system for the save tests: it shows a folder at
// the mount point, but has no hard links (link answers EPERM) and no files
// without a name (it offers no tmpfile operation, so the kernel answers
// O_TMPFILE with EOPNOTSUPP), as many FUSE file systems. With
// --no-rename-flags it also refuses every rename with flags (EINVAL), as a
// file system without RENAME_NOREPLACE does.
//
//     nolinkfs [--no-rename-flags] FOLDER MOUNTPOINT [FUSE options, e.g. -f]
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The folder shown.
static int shown = -1;
static bool refuseRenameFlags = false;

// The path in the folder shown: "." for the mount point itself.
static const char* inShown(const char* path) { return path[1] != '\0' ? path + 1 : "."; }

// 0, or minus errno when the call answered -1.
static int answer(int result) { return result == -1 ? -errno : 0; }

static void* start(struct fuse_conn_info* connection, struct fuse_config* config) {
    // A file removed while open goes at once, as on a local file system,
    // instead of under a hidden name the tests would see in the folder.
    config->hard_remove = 1;
    return NULL;
}

static int getAttributes(const char* path, struct stat* status, struct fuse_file_info* file) {
    return answer(file != NULL ? fstat((int)file->fh, status)
                               : fstatat(shown, inShown(path), status, AT_SYMLINK_NOFOLLOW));
}

static int readLink(const char* path, char* text, size_t size) {
    const ssize_t length = readlinkat(shown, inShown(path), text, size - 1);
    if (length < 0) return -errno;
    text[length] = '\0';
    return 0;
}

static int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* file,
                      enum fuse_readdir_flags flags) {
    const int fd = openat(shown, inShown(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd < 0 ? NULL : fdopendir(fd);
    if (folder == NULL) {
        const int error = errno;
        if (fd >= 0) close(fd);
        return -error;
    }
    for (const struct dirent* entry; (entry = readdir(folder)) != NULL;)
        if (fill(buffer, entry->d_name, NULL, 0, 0) != 0) break;
    closedir(folder);
    return 0;
}

static int makeFolder(const char* path, mode_t mode) { return answer(mkdirat(shown, inShown(path), mode)); }
static int removeFile(const char* path) { return answer(unlinkat(shown, inShown(path), 0)); }
static int removeFolder(const char* path) { return answer(unlinkat(shown, inShown(path), AT_REMOVEDIR)); }

static int makeLink(const char* target, const char* path) { return answer(symlinkat(target, shown, inShown(path))); }

static int rename2(const char* from, const char* to, unsigned int flags) {
    if (flags != 0 && refuseRenameFlags) return -EINVAL;
    return answer(renameat2(shown, inShown(from), shown, inShown(to), flags));
}

static int hardLink(const char* from, const char* to) { return -EPERM; }

static int changeMode(const char* path, mode_t mode, struct fuse_file_info* file) {
    return answer(file != NULL ? fchmod((int)file->fh, mode) : fchmodat(shown, inShown(path), mode, 0));
}

static int changeOwner(const char* path, uid_t owner, gid_t group, struct fuse_file_info* file) {
    return answer(file != NULL ? fchown((int)file->fh, owner, group)
                               : fchownat(shown, inShown(path), owner, group, AT_SYMLINK_NOFOLLOW));
}

static int cut(const char* path, off_t size, struct fuse_file_info* file) {
    if (file != NULL) return answer(ftruncate((int)file->fh, size));
    const int fd = openat(shown, inShown(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int result = answer(ftruncate(fd, size));
    close(fd);
    return result;
}

static int changeTimes(const char* path, const struct timespec times[2], struct fuse_file_info* file) {
    return answer(file != NULL ? futimens((int)file->fh, times)
                               : utimensat(shown, inShown(path), times, AT_SYMLINK_NOFOLLOW));
}

static int openFile(const char* path, struct fuse_file_info* file) {
    const int fd = openat(shown, inShown(path), file->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int createFile(const char* path, mode_t mode, struct fuse_file_info* file) {
    const int fd = openat(shown, inShown(path), file->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int readFile(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
    const ssize_t count = pread((int)file->fh, buffer, size, offset);
    return count < 0 ? -errno : (int)count;
}

static int writeFile(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
    const ssize_t count = pwrite((int)file->fh, buffer, size, offset);
    return count < 0 ? -errno : (int)count;
}

static int systemStatus(const char* path, struct statvfs* status) { return answer(fstatvfs(shown, status)); }

static int releaseFile(const char* path, struct fuse_file_info* file) { return answer(close((int)file->fh)); }

static int syncFile(const char* path, int dataOnly, struct fuse_file_info* file) {
    return answer(dataOnly ? fdatasync((int)file->fh) : fsync((int)file->fh));
}

static const struct fuse_operations operations = {
    .init = start,
    .getattr = getAttributes,
    .readlink = readLink,
    .readdir = readFolder,
    .mkdir = makeFolder,
    .unlink = removeFile,
    .rmdir = removeFolder,
    .symlink = makeLink,
    .rename = rename2,
    .link = hardLink,
    .chmod = changeMode,
    .chown = changeOwner,
    .truncate = cut,
    .utimens = changeTimes,
    .open = openFile,
    .create = createFile,
    .read = readFile,
    .write = writeFile,
    .statfs = systemStatus,
    .release = releaseFile,
    .fsync = syncFile,
};

int main(int argc, char* argv[]) {
    int next = 1;
    if (next < argc && strcmp(argv[next], "--no-rename-flags") == 0) {
        refuseRenameFlags = true;
        ++next;
    }
    if (argc - next < 2) {
        fprintf(stderr, "usage: %s [--no-rename-flags] FOLDER MOUNTPOINT [FUSE options]\n", argv[0]);
        return 2;
    }
    shown = open(argv[next], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (shown < 0) {
        perror(argv[next]);
        return 1;
    }
    // FUSE reads the mount point and its options in place of the folder.
    argv[next] = argv[0];
    return fuse_main(argc - next, argv + next, &operations, NULL);
}
