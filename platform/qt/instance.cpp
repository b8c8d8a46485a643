// One program per session on Linux: a lock and a socket in the user's runtime directory,
// and the well-known name on the session bus as a second door (the claim itself where the
// runtime directory cannot hold one). All die with their process, so a crashed program
// never blocks the next start. The one request understood is "open"; anything else is
// refused and does nothing. A claim that cannot be made is named on stderr.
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
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "backend.h"
#include "bus_signal.h"
#include "context.h"
#include "file_descriptor.h"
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

// Why a claim could not be made, in one line on stderr: a start that runs on its own, or a
// second start that cannot reach the first, says so instead of failing without a word.
void SayWhy(const std::string& why) {
  std::fprintf(stderr, "vellomira: %s\n", why.c_str());
}

// The session bus's address, or empty where there is none: without an address a bus
// library may start a bus of its own, which we never want.
QString SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return std::strncmp(address, "disabled:", 9) == 0 ? QString() : QString::fromLocal8Bit(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  const std::string bus = std::string(runtime != nullptr ? runtime : "") + "/bus";
  return runtime != nullptr && stat(bus.c_str(), &st) == 0
             ? QStringLiteral("unix:path=") + QString::fromLocal8Bit(bus)
             : QString();
}

bool SessionBusConfigured() {
  return !SessionBusAddress().isEmpty();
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

// Our well-known name on the session bus, on a connection of our own so that it can be
// made again when the bus goes and comes back.
class BusClaim {
 public:
  enum class Role {
    Hold,   // the lock is ours: the name is a second door, taken again after a bus loss
    Claim,  // no lock could be tried: the name alone decides who is first
    Ask,    // another program is first: only to ask it to open
  };

  BusClaim(ui::TSessionInstance& instance, Role role) : object_(instance), role_(role) {
    Connect();
    if (role_ == Role::Hold) {
      // Only after a loss, and only until the bus is back: no wake-ups while it is there.
      retry_.setInterval(kRetryMilliseconds);
      QObject::connect(&retry_, &QTimer::timeout, [this] { Retry(); });
      WatchForLoss();
    }
  }
  ~BusClaim() { Disconnect(); }
  BusClaim(const BusClaim&) = delete;
  BusClaim& operator=(const BusClaim&) = delete;

  bool Connected() const { return connection_ != nullptr && connection_->isConnected(); }
  bool First() const { return first_; }

  // The name's owner is a program of this user: a squatter of another gets no request.
  bool OwnerIsThisUser() const {
    if (!Connected()) {
      return false;
    }
    const QDBusReply<uint> uid = connection_->interface()->serviceUid(kService);
    return uid.isValid() && uid.value() == getuid();
  }

  bool AskToOpen() const {
    const QDBusMessage reply =
        connection_->call(QDBusMessage::createMethodCall(kService, kPath, kInterface, kOpen),
                          QDBus::Block, kAnswerMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
  }

 private:
  void Connect() {
    name_ = QStringLiteral("vellomira-instance-%1").arg(++connections_);
    connection_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(SessionBusAddress(), name_));
    if (!connection_->isConnected() || role_ == Role::Ask) {
      return;
    }
    // The object first, so that a request right after the name was won finds it.
    connection_->registerVirtualObject(kPath, &object_);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection_->interface()->registerService(kService,
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    named_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (role_ == Role::Claim) {
      first_ = named_;
    } else if (!named_) {
      SayWhy(std::string("the session bus name ") + kService +
             " is held by another process: later starts reach this one by its socket only");
    }
    if (!named_) {
      connection_->unregisterObject(kPath);
    }
  }

  void Disconnect() {
    if (connection_ == nullptr) {
      return;
    }
    if (named_ && connection_->isConnected()) {
      connection_->unregisterObject(kPath);
      connection_->interface()->unregisterService(kService);
    }
    named_ = false;
    connection_.reset();
    QDBusConnection::disconnectFromBus(name_);
  }

  // The bus library tells a lost connection by a local signal; it starts the retries.
  void WatchForLoss() {
    if (Connected()) {
      lost_.Listen(*connection_, QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                   QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"));
    } else {
      retry_.start();
    }
  }

  void Retry() {
    if (Connected() && named_) {
      retry_.stop();
      return;
    }
    Disconnect();
    if (!SessionBusConfigured()) {
      return;
    }
    Connect();
    if (Connected()) {
      retry_.stop();
      WatchForLoss();
    }
  }

  static constexpr int kRetryMilliseconds = 2000;
  static inline int connections_ = 0;

  OpenObject object_;
  Role role_;
  QString name_;
  std::unique_ptr<QDBusConnection> connection_;
  QTimer retry_;
  BusSignal lost_{[this](const QDBusMessage&) { retry_.start(); }};
  bool named_ = false;
  bool first_ = false;
};

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The user's runtime directory, if it is one that only the user can write; else why not.
std::string PrivateRuntimeDirectory(std::string& why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/') {
    why = "XDG_RUNTIME_DIR is not set to an absolute path";
    return {};
  }
  struct stat st {};
  if (lstat(runtime, &st) != 0) {
    why = Errno(std::string("XDG_RUNTIME_DIR ") + runtime);
    return {};
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    why = std::string("XDG_RUNTIME_DIR ") + runtime +
          " is not a directory that only this user can use";
    return {};
  }
  return runtime;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// What is at the socket's path: nothing, a socket, or something we must not touch.
enum class AtPath { Nothing, Socket, Other };

AtPath WhatIsAt(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    return AtPath::Nothing;
  }
  return S_ISSOCK(st.st_mode) ? AtPath::Socket : AtPath::Other;
}

// A peer that goes away before it reads must cost us nothing: no SIGPIPE, ever.
bool SendAll(int fd, std::string_view text) {
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// The claim as a lock in the runtime directory, with a socket beside it for the requests
// of later starts. The holder of the lock is the first; the lock goes with the process,
// and the first replaces a dead program's socket. It is held whether or not there is a
// session bus, so that losing the bus loses no claim.
class SocketClaim {
 public:
  explicit SocketClaim(ui::TSessionInstance& instance) : instance_(instance) {
    const std::string dir = PrivateRuntimeDirectory(why_);
    if (dir.empty()) {
      return;
    }
    socket_path_ = dir + "/vellomira.socket";
    // Checked before the lock: a lock with no socket possible would turn every later
    // start away unanswered.
    sockaddr_un address{};
    if (!SocketAddress(socket_path_, address)) {
      why_ = "the socket path " + socket_path_ + " is longer than the " +
             std::to_string(sizeof address.sun_path - 1) + " characters a socket address holds";
      socket_path_.clear();
      return;
    }
    const std::string lock_path = dir + "/vellomira.lock";
    lock_ = FileDescriptor(
        open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!lock_.Valid()) {
      why_ = Errno("cannot open the lock " + lock_path);
      return;
    }
    if (flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0) {
      held_elsewhere_ = true;  // another program runs
      return;
    }
    first_ = true;
    Listen(address);
  }
  ~SocketClaim() {
    if (listener_.Valid()) {
      unlink(socket_path_.c_str());
    }
  }
  SocketClaim(const SocketClaim&) = delete;
  SocketClaim& operator=(const SocketClaim&) = delete;

  // This process holds the lock.
  bool First() const { return first_; }
  // Another process holds the lock: the program runs already.
  bool HeldElsewhere() const { return held_elsewhere_; }
  // Why the lock could not be tried, or why the holder cannot listen; empty when fine.
  const std::string& Why() const { return why_; }

  bool AskToOpen() const {
    sockaddr_un address{};
    if (!SocketAddress(socket_path_, address)) {
      return false;
    }
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
      SayWhy(Errno("cannot make a socket"));
      return false;
    }
    const timeval wait{kAnswerMilliseconds / 1000, 0};
    setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    // The first may still be starting: give it the same time to listen. Something else
    // at the path is no program starting, and is not waited on.
    for (int attempt = 0;; ++attempt) {
      if (WhatIsAt(socket_path_) == AtPath::Other) {
        SayWhy(socket_path_ + " is not a socket");
        return false;
      }
      if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        break;
      }
      if (attempt >= 50) {
        SayWhy(Errno("cannot connect to " + socket_path_));
        return false;
      }
      usleep(100'000);
    }
    if (!SendAll(fd.Get(), kOpenLine)) {
      SayWhy(Errno("cannot write to " + socket_path_));
      return false;
    }
    char answer[8] = {};
    const ssize_t got = read(fd.Get(), answer, sizeof answer);
    if (got < 0) {
      SayWhy(Errno("no answer on " + socket_path_));
      return false;
    }
    if (std::string_view(answer, static_cast<std::size_t>(got)) != kDoneLine) {
      SayWhy("the program at " + socket_path_ + " hung up without the answer");
      return false;
    }
    return true;
  }

 private:
  void Listen(const sockaddr_un& address) {
    // We hold the lock, so a socket there is a dead program's; anything else is the
    // user's, and stays.
    if (WhatIsAt(socket_path_) == AtPath::Other) {
      why_ = socket_path_ + " is not a socket: later starts cannot reach this one";
      SayWhy(why_);
      return;
    }
    unlink(socket_path_.c_str());
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const mode_t mask = umask(0177);  // srw-------
    const bool bound = fd.Valid() && bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address),
                                          sizeof address) == 0;
    umask(mask);
    if (!bound || listen(fd.Get(), kBacklog) != 0) {
      why_ = Errno("cannot listen on " + socket_path_) + ": later starts cannot reach this one";
      SayWhy(why_);
      return;
    }
    listener_ = std::move(fd);
    notifier_ = std::make_unique<QSocketNotifier>(listener_.Get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Accept(); });
  }

  void Accept() {
    // A bounded batch: peers connecting without end must not hold the event loop.
    for (std::size_t batch = 0; batch < kPeers * 2; ++batch) {
      FileDescriptor peer(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!peer.Valid()) {
        return;
      }
      ucred cred{};
      socklen_t size = sizeof cred;
      if (getsockopt(peer.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
          cred.uid != getuid()) {
        continue;
      }
      // A few at a time: a peer that never finishes its line gives way to newer ones,
      // the oldest first, and is dropped after a short silence anyway.
      if (peers_.size() >= kPeers) {
        auto oldest = peers_.begin();
        for (auto it = peers_.begin(); it != peers_.end(); ++it) {
          if (it->second.serial < oldest->second.serial) {
            oldest = it;
          }
        }
        peers_.erase(oldest);
      }
      const int key = peer.Get();
      Peer& p = peers_[key];
      p.serial = ++serial_;
      p.fd = std::move(peer);
      p.notifier = std::make_unique<QSocketNotifier>(key, QSocketNotifier::Read);
      QObject::connect(p.notifier.get(), &QSocketNotifier::activated, [this, key] { Read(key); });
      p.silence = std::make_unique<QTimer>();
      p.silence->setSingleShot(true);
      const std::uint64_t serial = p.serial;
      QObject::connect(p.silence.get(), &QTimer::timeout,
                       [this, key, serial] { Drop(key, serial); });
      p.silence->start(kSilenceMilliseconds);
      // A later start writes its line at once: read it now, before newer peers come.
      Read(key);
    }
  }

  void Drop(int key, std::uint64_t serial) {
    auto found = peers_.find(key);
    if (found != peers_.end() && found->second.serial == serial) {
      peers_.erase(found);
    }
  }

  void Read(int key) {
    auto found = peers_.find(key);
    if (found == peers_.end()) {
      return;
    }
    Peer& p = found->second;
    char buffer[16];
    const ssize_t got = read(p.fd.Get(), buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      return;
    }
    if (got > 0) {
      p.line.append(buffer, static_cast<std::size_t>(got));
    }
    const bool complete = p.line == kOpenLine;
    if (complete) {
      // The answer is a courtesy: a peer that has gone is ignored.
      static_cast<void>(SendAll(p.fd.Get(), kDoneLine));
    }
    if (complete || got <= 0 || !std::string_view(kOpenLine).starts_with(p.line)) {
      peers_.erase(found);
    }
    if (complete) {
      instance_.OpenRequested();
    }
  }

  static constexpr int kBacklog = 16;
  static constexpr std::size_t kPeers = 8;
  static constexpr int kSilenceMilliseconds = 2000;

  struct Peer {
    std::uint64_t serial = 0;
    FileDescriptor fd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> silence;
    std::string line;
    Peer() = default;
    Peer(Peer&&) = default;
    Peer& operator=(Peer&&) = default;
    ~Peer() {
      silence.reset();
      notifier.reset();
    }
  };

  ui::TSessionInstance& instance_;
  std::string socket_path_;
  std::string why_;
  FileDescriptor lock_;
  FileDescriptor listener_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, Peer> peers_;
  std::uint64_t serial_ = 0;
  bool first_ = false;
  bool held_elsewhere_ = false;
};

// The lock decides who is first wherever the runtime directory allows one; the bus name
// is then the holder's second door, taken again when a lost bus comes back. Without a
// usable runtime directory the bus name alone is the claim.
class SessionInstancePeer final : public ui::backend::SessionInstancePeer {
 public:
  explicit SessionInstancePeer(ui::TSessionInstance& instance) {
    EnsureApplication();
    socket_ = std::make_unique<SocketClaim>(instance);
    const bool bus_configured = SessionBusConfigured();
    if (socket_->HeldElsewhere()) {
      first_ = false;
      if (bus_configured) {
        bus_ = std::make_unique<BusClaim>(instance, BusClaim::Role::Ask);
      }
      return;
    }
    if (bus_configured) {
      bus_ = std::make_unique<BusClaim>(
          instance, socket_->First() ? BusClaim::Role::Hold : BusClaim::Role::Claim);
    }
    if (socket_->First()) {
      first_ = true;
    } else if (bus_ != nullptr && bus_->Connected()) {
      first_ = bus_->First();
    } else {
      // Nowhere to meet: this start runs on its own, and says why.
      SayWhy("cannot make sure that only one program runs: " + socket_->Why() +
             (bus_configured ? ", and the session bus cannot be reached"
                             : ", and there is no session bus"));
      first_ = true;
    }
  }
  bool First() const override { return first_; }
  bool AskFirstToOpen() override {
    if (first_) {
      return false;
    }
    if (bus_ != nullptr && bus_->OwnerIsThisUser()) {
      return bus_->AskToOpen();
    }
    if (socket_->HeldElsewhere()) {
      return socket_->AskToOpen();
    }
    if (bus_ != nullptr && bus_->Connected()) {
      SayWhy("the session bus name " + std::string(kService) +
             " is held by another user's program");
    }
    return false;
  }

 private:
  std::unique_ptr<SocketClaim> socket_;
  std::unique_ptr<BusClaim> bus_;
  bool first_ = false;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance) {
  return std::make_unique<qtbackend::SessionInstancePeer>(instance);
}

}  // namespace ui::backend
