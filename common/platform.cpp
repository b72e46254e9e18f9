/*
 * Tells whether two paths name one file, opens the null device, and positions and measures C
 * streams, with a Windows and a POSIX branch for each; failure is told by the return value alone.
 */
#include "common/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace tf {

#if defined(_WIN32)

namespace {

// Opens `path` only to ask for its identity; folders need the backup flag.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for neither reading nor writing, and full sharing lets the call work on a file
  // that other handles hold open.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return ok;
}

}  // namespace

bool sameFileIdentity(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!fileIdentity(a, ia) || !fileIdentity(b, ib)) return false;
  // A file index is unique only within its volume, so the serial number must match too; the index
  // comes in two halves.
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

#else

bool sameFileIdentity(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // stat follows symbolic links, so a link and its target count as the same file.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

#endif

std::FILE* openNullDevice() {
#if defined(_WIN32)
  return std::fopen("NUL", "w");
#else
  return std::fopen("/dev/null", "w");
#endif
}

bool seekFromStart(std::FILE* stream, std::uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::uint64_t streamSize(std::FILE* stream) {
#if defined(_WIN32)
  if (_fseeki64(stream, 0, SEEK_END) != 0) return 0;
  const __int64 size = _ftelli64(stream);
#else
  if (fseeko(stream, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(stream);
#endif
  // A failed tell gives -1, which the cast would turn into a huge size. An empty file also gives
  // 0.
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

}  // namespace tf
