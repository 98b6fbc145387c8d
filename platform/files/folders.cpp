#include "platform/files/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/files/create.h"
#include "platform/files/lookup.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

struct Split {
    std::string folder;  // resolved, without a trailing separator ("" for the root)
    std::string name;    // the last component as given
};

Split SplitPattern(std::string_view pattern) {
    std::string p(pattern);
    for (auto& c : p)
        if (c == '\\') c = '/';
    size_t cut = p.find_last_of('/');
    Split s;
    if (cut == std::string::npos) {
        s.folder = CurDir();
        s.name = p;
    } else {
        s.folder = ResolvePath(cut == 0 ? std::string("/") : p.substr(0, cut + 1));
        s.name = p.substr(cut + 1);
    }
    while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
    return s;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Makes a folder with kFolderMode, whatever the umask; a set-group-ID bit it takes from its parent stays,
// so that what is made in it takes the parent's group too. 0, or the errno of the failed mkdir.
int MakeFolderAt(const std::string& path) {
    if (const int error = seam::At(seam::Event::Create, path); error != 0) return error;
    if (::mkdir(path.c_str(), kFolderMode) != 0) return errno;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0) ::fchmod(fd, kFolderMode | (st.st_mode & S_ISGID));
    if (fd >= 0) ::close(fd);
    return 0;
}

}  // namespace

void ReplaceThrough(const std::string& resolvedPath, std::string_view bytes, seam::Site site) {
    const seam::ScopedSite scope(site);
    CreatedFile out =
        CreatedFile::At(resolvedPath, {.way = Way::ReplaceWhole, .keepReplacedMode = true, .storeFile = true});
    out.write(bytes);
    out.commit();
}

namespace {

// Runs a replacement of the file `target` holds; when it fails, a target the lock made (the name held
// nothing) goes again: no empty file is left in its place.
template <class Replace>
void Replacing(FileHandle& target, Replace&& replace) {
    try {
        replace();
    } catch (...) {
        target.removeIfMadeEmpty();
        throw;
    }
}

}  // namespace

void ReplaceFile(std::string_view path, std::string_view bytes, Share share, seam::Site site) {
    const seam::ScopedSite scope(site);
    const std::string resolved = ResolvePath(path);
    RefuseUnlessPlainFile(resolved);
    // Only a file there is held: a name that holds nothing has nothing under it until the new file is whole.
    FileHandle target = OpenIfThere(path, Access::Write, share);
    ReplaceThrough(target.isOpen() ? target.path() : resolved, bytes);
}

void UpdateFile(std::string_view path, const std::function<std::string(const std::string&)>& edit, Share share,
                seam::Site site) {
    const seam::ScopedSite scope(site);
    RefuseUnlessPlainFile(ResolvePath(path));
    FileHandle target = FileHandle::Open(path, Access::ReadWrite, share, Create::IfMissing);
    Replacing(target, [&] {
        std::optional<FileKey> holding;
        struct stat st {};
        if (target.made() && ::fstat(target.fd(), &st) == 0) holding = FileKey{st.st_dev, st.st_ino};
        const std::string bytes = edit(target.readAll());
        CreatedFile out = CreatedFile::At(target.path(), {.way = Way::ReplaceWhole, .keepReplacedMode = true,
                                                          .storeFile = true, .holdingEmpty = holding});
        out.write(bytes);
        out.commit();
    });
}

int64_t FileLen(std::string_view path) {
    std::string p = ResolvePath(path);
    struct stat st;
    if (p.empty()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (::stat(p.c_str(), &st) != 0) ThrowForErrno(errno, p);
    if (S_ISDIR(st.st_mode)) throw rt::RuntimeError(rt::err::kFileNotFound);
    return st.st_size;
}

void FileCopy(std::string_view source, std::string_view target, seam::Site site) {
    const seam::ScopedSite scope(site);
    FileHandle in = FileHandle::Open(source, Access::Read, Share::DenyWrite, Create::MustExist);
    const std::string resolved = ResolvePath(target);
    RefuseUnlessPlainFile(resolved);
    // A copy over a file holds it while the copy is written; at a name that holds nothing, nothing stands
    // until the copy is whole.
    FileHandle lock = OpenIfThere(target, Access::Write, Share::Default);
    CreatedFile out =
        CreatedFile::At(lock.isOpen() ? lock.path() : resolved, {.way = Way::ReplaceWhole, .keepReplacedMode = true});
    WriteAllOf(in, out);
    out.commit();
}

void Kill(std::string_view pathOrPattern, seam::Site site) {
    const seam::ScopedSite scope(site);
    std::vector<std::string> targets;
    const size_t cut = pathOrPattern.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? pathOrPattern : pathOrPattern.substr(cut + 1);
    if (name.find_first_of("*?") != std::string_view::npos) {
        Split s = SplitPattern(pathOrPattern);
        for (const auto& n : DirList(pathOrPattern, DirKind::Files)) targets.push_back(Join(s.folder, n));
    } else {
        std::string p = ResolvePath(pathOrPattern);
        struct stat st;
        if (::stat(p.c_str(), &st) != 0) ThrowForErrno(errno, p);
        if (S_ISDIR(st.st_mode)) throw rt::RuntimeError(rt::err::kFileNotFound);
        targets.push_back(p);
    }
    if (targets.empty()) throw rt::RuntimeError(rt::err::kFileNotFound);
    for (const auto& t : targets) {
        if (FileInUse(t)) throw rt::RuntimeError(rt::err::kPermissionDenied);
        if (::unlink(t.c_str()) != 0) ThrowForErrno(errno, t);
    }
}

void Name(std::string_view oldPath, std::string_view newPath, seam::Site site) {
    const seam::ScopedSite scope(site);
    CheckFileName(newPath);
    std::string from = ResolvePath(oldPath);
    std::string to = ResolvePath(newPath);
    while (from.size() > 1 && from.back() == '/') from.pop_back();
    while (to.size() > 1 && to.back() == '/') to.pop_back();
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) ThrowForErrno(errno, from);
    // A rename that only changes the case of a name finds the old name as the new one; let it through.
    struct stat st2;
    if (::lstat(to.c_str(), &st2) == 0 && !(st2.st_ino == st.st_ino && st2.st_dev == st.st_dev))
        throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    if (!S_ISDIR(st.st_mode) && FileInUse(from)) throw rt::RuntimeError(rt::err::kPermissionDenied);
    // The new name takes the spelling given, also when it differs from the old one only in case.
    Split target = SplitPattern(newPath);
    while (!target.name.empty() && target.name.back() == '/') target.name.pop_back();
    if (!target.name.empty()) to = Join(target.folder.empty() ? "/" : target.folder, target.name);
    if (to != from) {
        // No replacing: a name that appeared meanwhile stays.
        if (const int error = seam::At(seam::Event::Rename, to); error != 0) ThrowForErrno(error, to);
        if (const int error = RenameNoReplace(AT_FDCWD, from, AT_FDCWD, to); error != 0) ThrowForErrno(error, to);
    }
}

namespace {

// What stat gives for a path, reusing what its resolution met: false when it names nothing.
bool StatResolved(std::string_view path, std::string& resolved, struct stat& st) {
    Lookup met;
    resolved = ResolvePath(path, &met);
    if (met.what == Lookup::Missing) return false;
    // The look-up's lstat is the file's own unless it met a link (which stat follows) or the path ends
    // in a separator (which only a folder passes).
    if (met.what == Lookup::Stat && !S_ISLNK(met.st.st_mode) && !resolved.empty() && resolved.back() != '/') {
        st = met.st;
        return true;
    }
    return ::stat(resolved.c_str(), &st) == 0;
}

}  // namespace

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    std::string p;
    struct stat st;
    return StatResolved(path, p, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(std::string_view path) {
    if (path.empty()) return false;
    std::string p;
    struct stat st;
    return StatResolved(path, p, st) && S_ISDIR(st.st_mode);
}

void MkDir(std::string_view path, seam::Site site) {
    const seam::ScopedSite scope(site);
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    if (const int error = MakeFolderAt(p); error != 0) {
        if (error == ENOENT) throw rt::RuntimeError(rt::err::kPathNotFound);
        if (error == EEXIST) throw rt::RuntimeError(rt::err::kPathFileAccess);
        ThrowForErrno(error, p);
    }
}

void MakeFolders(std::string_view path, seam::Site site) {
    const seam::ScopedSite scope(site);
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber);
    for (size_t end = p.find('/', 1);; end = p.find('/', end + 1)) {
        const std::string folder = p.substr(0, end);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0) {
            const int error = MakeFolderAt(folder);
            if (error != 0 && error != EEXIST) ThrowForErrno(error, folder);
        } else if (!S_ISDIR(st.st_mode)) {
            throw rt::RuntimeError(rt::err::kPathFileAccess);
        }
        if (end == std::string::npos) return;
    }
}

void WriteNewFile(const std::string& resolvedPath, std::string_view bytes, bool storeFile, seam::Site site) {
    const seam::ScopedSite scope(site);
    CheckFileName(resolvedPath);
    CreatedFile out = CreatedFile::At(resolvedPath, {.way = Way::New, .storeFile = storeFile});
    out.write(bytes);
    out.commit();
}

void RmDir(std::string_view path, seam::Site site) {
    const seam::ScopedSite scope(site);
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (::rmdir(p.c_str()) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw rt::RuntimeError(rt::err::kPathNotFound);
        throw rt::RuntimeError(rt::err::kPathFileAccess);
    }
}

std::vector<std::string> DirList(std::string_view pattern, DirKind kind) {
    Split s = SplitPattern(pattern);
    if (s.name.empty()) s.name = "*";
    std::vector<std::string> out;
    DIR* d = ::opendir(s.folder.empty() ? "/" : s.folder.c_str());
    if (!d) return out;
    // Closed on every way out (memory run out while the names are kept among them).
    const std::unique_ptr<DIR, int (*)(DIR*)> open(d, &::closedir);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchesPattern(name, s.name)) continue;
        struct stat st;
        if (::stat(Join(s.folder, name).c_str(), &st) != 0) continue;
        bool isDir = S_ISDIR(st.st_mode);
        if ((kind == DirKind::Files && isDir) || (kind == DirKind::Folders && !isDir)) continue;
        out.push_back(std::move(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Dir(std::string_view pattern, DirKind kind) {
    auto all = DirList(pattern, kind);
    return all.empty() ? std::string() : all.front();
}

}  // namespace files
