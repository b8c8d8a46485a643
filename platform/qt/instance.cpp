// One program per session on Linux: the well-known name on the session bus, or, where
// there is no session bus, a lock and a socket in the user's runtime directory. Both die
// with their process, so a crashed program never blocks the next start. The one request
// understood is "open"; anything else is refused and does nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "backend.h"
#include "context.h"
#include "instance.h"

namespace qtbackend {

namespace {

constexpr const char* kService = "org.vellomira.Vellomira";
constexpr const char* kPath = "/org/vellomira/Vellomira";
constexpr const char* kInterface = "org.vellomira.Vellomira";
constexpr const char* kOpen = "Open";
constexpr std::string_view kOpenLine = "open\n";
constexpr std::string_view kDoneLine = "ok\n";
constexpr int kAnswerMilliseconds = 5000;

bool SessionBusConfigured() {
  // Without an address a bus library may start a bus of its own; we never want that.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return std::strncmp(address, "disabled:", 9) != 0;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime != nullptr && stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

// The Open method of our bus name, answered by the claim's holder.
class OpenObject final : public QDBusVirtualObject {
 public:
  explicit OpenObject(ui::TSessionInstance& instance) : instance_(instance) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const bool open = message.type() == QDBusMessage::MethodCallMessage &&
                      message.interface() == kInterface && message.member() == kOpen &&
                      message.arguments().isEmpty() && FromThisUser(message, connection);
    if (!open) {
      return false;  // the bus library answers with an error
    }
    connection.send(message.createReply());
    ui::TSessionInstance* instance = &instance_;
    Post([instance] { instance->OpenRequested(); });
    return true;
  }
  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"/></interface>")
        .arg(kInterface, kOpen);
  }

 private:
  static bool FromThisUser(const QDBusMessage& message, const QDBusConnection& connection) {
    const QDBusReply<uint> uid = connection.interface()->serviceUid(message.service());
    return uid.isValid() && uid.value() == getuid();
  }
  ui::TSessionInstance& instance_;
};

class BusClaim {
 public:
  explicit BusClaim(ui::TSessionInstance& instance) : object_(instance) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    connected_ = bus.isConnected();
    if (!connected_) {
      return;
    }
    // The object first, so that a request right after the name was won finds it.
    bus.registerVirtualObject(kPath, &object_);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kService, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    first_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!first_) {
      bus.unregisterObject(kPath);
    }
  }
  ~BusClaim() {
    if (first_) {
      QDBusConnection bus = QDBusConnection::sessionBus();
      bus.unregisterObject(kPath);
      bus.interface()->unregisterService(kService);
    }
  }
  bool Connected() const { return connected_; }
  bool First() const { return first_; }
  static bool AskToOpen() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, kOpen), QDBus::Block,
        kAnswerMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
  }

 private:
  OpenObject object_;
  bool connected_ = false;
  bool first_ = false;
};

// The user's runtime directory, if it is one that only the user can write.
std::string PrivateRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime == nullptr || *runtime != '/' || lstat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    return {};
  }
  return runtime;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Without a session bus: the holder of the lock is the first; it listens on the socket
// beside it. The lock goes with the process, and the first replaces a stale socket.
class SocketClaim {
 public:
  explicit SocketClaim(ui::TSessionInstance& instance) : instance_(instance) {
    const std::string dir = PrivateRuntimeDirectory();
    if (dir.empty()) {
      first_ = true;  // nowhere safe to meet: this start runs on its own
      return;
    }
    socket_path_ = dir + "/vellomira.socket";
    lock_ = FileDescriptor(
        open((dir + "/vellomira.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_.Valid()) {
      first_ = true;
      return;
    }
    if (flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0) {
      return;  // held: another program runs
    }
    first_ = true;
    Listen();
  }
  ~SocketClaim() {
    if (listener_.Valid()) {
      unlink(socket_path_.c_str());
    }
  }
  bool First() const { return first_; }

  bool AskToOpen() const {
    sockaddr_un address{};
    if (socket_path_.empty() || !SocketAddress(socket_path_, address)) {
      return false;
    }
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
      return false;
    }
    const timeval wait{kAnswerMilliseconds / 1000, 0};
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    // The first may still be starting: give it the same time to listen.
    for (int attempt = 0;; ++attempt) {
      if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        break;
      }
      if (attempt >= 50) {
        return false;
      }
      usleep(100'000);
    }
    if (write(fd.Get(), kOpenLine.data(), kOpenLine.size()) !=
        static_cast<ssize_t>(kOpenLine.size())) {
      return false;
    }
    char answer[8] = {};
    const ssize_t got = read(fd.Get(), answer, sizeof answer);
    return got == static_cast<ssize_t>(kDoneLine.size()) &&
           std::string_view(answer, got) == kDoneLine;
  }

 private:
  void Listen() {
    sockaddr_un address{};
    if (!SocketAddress(socket_path_, address)) {
      return;
    }
    // We hold the lock, so a socket there is a dead program's.
    unlink(socket_path_.c_str());
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const mode_t mask = umask(0177);  // srw-------
    const bool bound = fd.Valid() && bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address),
                                          sizeof address) == 0;
    umask(mask);
    if (!bound || listen(fd.Get(), 4) != 0) {
      return;
    }
    listener_ = std::move(fd);
    notifier_ = std::make_unique<QSocketNotifier>(listener_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Accept(); });
  }

  void Accept() {
    FileDescriptor peer(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!peer.Valid()) {
      return;
    }
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(peer.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        cred.uid != getuid()) {
      return;
    }
    // A few at a time; a peer that never finishes its line gives way to new ones.
    if (peers_.size() >= 4) {
      peers_.erase(peers_.begin());
    }
    const int key = peer.Get();
    Peer& p = peers_[key];
    p.fd = std::move(peer);
    p.notifier = std::make_unique<QSocketNotifier>(key, QSocketNotifier::Read);
    QObject::connect(p.notifier.get(), &QSocketNotifier::activated, [this, key] { Read(key); });
  }

  void Read(int key) {
    auto found = peers_.find(key);
    if (found == peers_.end()) {
      return;
    }
    Peer& p = found->second;
    char buffer[16];
    const ssize_t got = read(p.fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EAGAIN) {
      return;
    }
    if (got > 0) {
      p.line.append(buffer, static_cast<std::size_t>(got));
    }
    const bool complete = p.line == kOpenLine;
    if (complete) {
      [[maybe_unused]] const ssize_t sent = write(p.fd.Get(), kDoneLine.data(), kDoneLine.size());
    }
    if (complete || got <= 0 || !std::string_view(kOpenLine).starts_with(p.line)) {
      peers_.erase(found);
    }
    if (complete) {
      instance_.OpenRequested();
    }
  }

  struct Peer {
    FileDescriptor fd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string line;
    Peer() = default;
    Peer(Peer&&) = default;
    Peer& operator=(Peer&&) = default;
    ~Peer() { notifier.reset(); }
  };

  ui::TSessionInstance& instance_;
  std::string socket_path_;
  FileDescriptor lock_;
  FileDescriptor listener_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, Peer> peers_;
  bool first_ = false;
};

class SessionInstancePeer final : public ui::backend::SessionInstancePeer {
 public:
  explicit SessionInstancePeer(ui::TSessionInstance& instance) {
    EnsureApplication();
    if (SessionBusConfigured()) {
      bus_ = std::make_unique<BusClaim>(instance);
    }
    if (bus_ == nullptr || !bus_->Connected()) {
      bus_.reset();
      socket_ = std::make_unique<SocketClaim>(instance);
    }
  }
  bool First() const override { return bus_ ? bus_->First() : socket_->First(); }
  bool AskFirstToOpen() override {
    if (First()) {
      return false;
    }
    return bus_ ? BusClaim::AskToOpen() : socket_->AskToOpen();
  }

 private:
  std::unique_ptr<BusClaim> bus_;
  std::unique_ptr<SocketClaim> socket_;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance) {
  return std::make_unique<qtbackend::SessionInstancePeer>(instance);
}

}  // namespace ui::backend
