// Things other than a file planted where a program expects one of its files: a named pipe (alone,
// or held open at both ends by whoever planted it, so that an open of it does not fail and
// whatever is written into it can be seen), a folder, a socket, a device (made, or reached through
// a link). Each knows how to tell afterwards whether it is still there as it was.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

enum class Planted { kPipe, kHeldPipe, kFolder, kSocket, kDeviceLink, kDevice };

struct PlantedForm {
  Planted what;
  const char* name;
};

inline const std::vector<PlantedForm>& PlantedForms() {
  static const std::vector<PlantedForm> forms = {
      {Planted::kPipe, "a named pipe"},
      {Planted::kHeldPipe, "a named pipe held open"},
      {Planted::kFolder, "a folder"},
      {Planted::kSocket, "a socket"},
      {Planted::kDeviceLink, "a link to a device"},
      {Planted::kDevice, "a device"},
  };
  return forms;
}

class PlantedThing {
 public:
  PlantedThing() = default;
  PlantedThing(const PlantedThing&) = delete;
  PlantedThing& operator=(const PlantedThing&) = delete;
  ~PlantedThing() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Plants `what` at path (nothing may be there yet). "" when done, else why it could not be; a
  // device cannot be made without the right to make one (the caller may skip that form).
  std::string Make(Planted what, const std::filesystem::path& path) {
    what_ = what;
    path_ = path;
    switch (what) {
      case Planted::kPipe:
      case Planted::kHeldPipe:
        if (::mkfifo(path.c_str(), 0600) != 0) return Failed("mkfifo");
        if (what == Planted::kHeldPipe) {
          fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
          if (fd_ < 0) return Failed("open");
        }
        return "";
      case Planted::kFolder: {
        std::error_code error;
        std::filesystem::create_directory(path, error);
        if (error) return "create_directory: " + error.message();
        std::ofstream(path / "inside", std::ios::binary) << "kept";
        return "";
      }
      case Planted::kSocket: {
        // Bound through the folder's descriptor, as a socket's path is short.
        const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return Failed("open folder");
        const std::string at = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (at.size() >= sizeof address.sun_path) return "name too long for a socket";
        std::strcpy(address.sun_path, at.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = fd_ >= 0 &&
                           ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(fd_, 1) == 0;
        const std::string failure = bound ? "" : Failed("socket");
        ::close(folder);
        return failure;
      }
      case Planted::kDeviceLink:
        if (::symlink("/dev/null", path.c_str()) != 0) return Failed("symlink");
        return "";
      case Planted::kDevice:
        if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) return Failed("mknod");
        return "";
    }
    return "unknown form";
  }

  // "" when the thing is still there as it was planted and nothing was written into it; else
  // what changed.
  std::string Changed() const {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return path_.filename().string() + " is gone";
    switch (what_) {
      case Planted::kPipe:
      case Planted::kHeldPipe:
        if (!S_ISFIFO(st.st_mode)) return "no longer a named pipe";
        if (fd_ >= 0) {
          char buffer[256];
          const ssize_t got = ::read(fd_, buffer, sizeof buffer);
          if (got > 0) return std::to_string(got) + " bytes were written into the pipe";
        }
        return "";
      case Planted::kFolder: {
        if (!S_ISDIR(st.st_mode)) return "no longer a folder";
        std::ifstream in(path_ / "inside", std::ios::binary);
        const std::string inside{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return inside == "kept" ? "" : "the file inside the folder changed";
      }
      case Planted::kSocket:
        return S_ISSOCK(st.st_mode) ? "" : "no longer a socket";
      case Planted::kDeviceLink: {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(path_, error);
        return !error && target == "/dev/null" ? "" : "no longer the link to the device";
      }
      case Planted::kDevice:
        return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3) ? "" : "no longer the device";
    }
    return "unknown form";
  }

 private:
  std::string Failed(const char* call) const { return std::string(call) + ": " + std::strerror(errno); }

  Planted what_ = Planted::kPipe;
  std::filesystem::path path_;
  int fd_ = -1;
};
