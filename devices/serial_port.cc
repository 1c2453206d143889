/*
 * Opens a serial device and claims it, turning each way this can fail into a PortOpenError whose
 * text tells the user what to do or who is in the way. The order is open, tty check, lock,
 * exclusive mode, and the descriptor is closed before a throw once it exists. The lookups behind
 * the messages read /proc and the group database, and fall back to general wording when they find
 * nothing. No state is kept between calls; the claim lives in the returned descriptor.
 */
#include "devices/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace cwsuite {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// Empty when the process has ended or its entry cannot be read; portHolder() then gives the number
// alone.
std::string processName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The effective group is tested by itself because POSIX lets getgroups() leave it out. The first
// getgroups() call only asks for the count, which sizes the buffer for the second.
bool inGroup(gid_t group) {
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// A program that set exclusive mode without taking a flock is not found by portHolder(), hence the
// fallback wording.
[[noreturn]] void throwInUse(const std::string& path, std::string_view role) {
  const std::string holder = portHolder(path);
  throw PortOpenError(PortOpenError::Cause::kInUse,
                      "cannot open the " + std::string(role) + " " + path +
                          ": in use by " +
                          (holder.empty() ? "another program" : holder));
}

}  // namespace

std::string portHolder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "";
  // /proc/locks names a lock's file as MAJOR:MINOR:INODE of the file system
  // that holds the device node, the numbers in hex, hex and decimal.
  char file[64];
  // Uses st_dev, the file system's numbers, not st_rdev, the port's own: inode 1234 on device 0:5
  // gives "00:05:1234".
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(info.st_dev),
                minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, advisory, mode, pid, where;
    fields >> id >> kind;
    // The arrow takes the place of the kind and shifts the rest by one, so reading again realigns
    // the fields.
    if (kind == "->") fields >> kind;  // a request waiting on another lock
    fields >> advisory >> mode >> pid >> where;
    if (kind != "FLOCK" || where != file) continue;
    const long holder = std::strtol(pid.c_str(), nullptr, 10);
    const std::string name = processName(holder);
    return (name.empty() ? "process " + pid : name + " (process " + pid + ")");
  }
  return "";
}

std::string groupToJoin(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !inGroup(info.st_gid)) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(4096);
    // A group with no entry also returns 0, but leaves `found` null, so both are tested. The name
    // points into `buffer` and is copied into the returned string.
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(),
                     &found) == 0 &&
        found != nullptr) {
      return found->gr_name;
    }
  }
  return "dialout";
}

bool clearHangUpOnClose(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0 || (modes.c_cflag & HUPCL) == 0) {
    return false;
  }
  modes.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &modes);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

int openSerialPort(const std::string& path, std::string_view role) {
  using Cause = PortOpenError::Cause;
  const std::string the = "the " + std::string(role) + " ";
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal. With O_CLOEXEC an exec'd child cannot hold the lock on
    // after this program closes the port.
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      throw PortOpenError(Cause::kMissing,
                          "cannot open " + the + path + ": no such device");
    }
    if (error == EACCES || error == EPERM) {
      const std::string group = groupToJoin(path);
      throw PortOpenError(Cause::kPermission,
                          "cannot open " + the + path +
                              ": permission denied (the user must be in the " +
                              group + " group: sudo adduser $USER " + group +
                              ", then log in again)");
    }
    // A tty in exclusive mode refuses every other opener but root.
    if (error == EBUSY) throwInUse(path, role);
    throw PortOpenError(Cause::kOther,
                        "cannot open " + the + path + ": " + reason(error));
  }
  if (!::isatty(fd)) {
    ::close(fd);
    throw PortOpenError(Cause::kNotATty, "cannot use " + path + " as a " +
                                             std::string(role) +
                                             ": not a serial port (not a tty)");
  }
  // The lock keeps out a second keying program even when it runs as root;
  // the exclusive mode keeps out every other program that opens the port.
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) throwInUse(path, role);
    throw PortOpenError(Cause::kOther,
                        "cannot lock " + the + path + ": " + reason(error));
  }
  ::ioctl(fd, TIOCEXCL);
  return fd;
}

}  // namespace cwsuite
