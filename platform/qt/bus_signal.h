// A signal of the bus delivered to a function. QtDBus hands a bus signal only to a slot of
// an object; this is the backend's one object with a slot of its own, so that every part
// that listens to the bus says what it does in place, with the signal's arguments at hand.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace qtbackend {

class BusSignal final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const QDBusMessage&)>;
  explicit BusSignal(Handler handler) : handler_(std::move(handler)) {}

  // Listens on `bus` to the signal `name` of `interface` at `path` from `service` (empty
  // for any sender), whose leading string arguments are `match`; false where the bus
  // would not take the match. The listening ends with this object.
  bool Listen(QDBusConnection bus, const QString& service, const QString& path,
              const QString& interface, const QString& name, const QStringList& match = {});

 private Q_SLOTS:
  void Receive(const QDBusMessage& message);

 private:
  Handler handler_;
};

}  // namespace qtbackend
