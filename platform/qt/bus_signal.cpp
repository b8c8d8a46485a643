/*
 * Subscribes a slot to a bus signal and passes each message it receives whole to the stored
 * handler, which reads the arguments itself.
 */
#include "bus_signal.h"

namespace qtbackend {

bool BusSignal::Listen(QDBusConnection bus, const QString& service, const QString& path,
                       const QString& interface, const QString& name, const QStringList& match) {
  return bus.connect(service, path, interface, name, match, QString(), this,
                     SLOT(Receive(QDBusMessage)));
}

void BusSignal::Receive(const QDBusMessage& message) {
  handler_(message);
}

}  // namespace qtbackend
