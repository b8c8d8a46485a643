// Stands in for the system services the program listens to: takes the service's name on
// the bus of DBUS_SESSION_BUS_ADDRESS and sends one of its signals.
//   e2e_bus_signal timezone | sleep | wake
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: e2e_bus_signal timezone|sleep|wake\n", stderr);
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage signal;
  QString service;
  if (std::strcmp(argv[1], "timezone") == 0) {
    service = "org.freedesktop.timedate1";
    signal = QDBusMessage::createSignal("/org/freedesktop/timedate1",
                                        "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QString("org.freedesktop.timedate1")
           << QVariantMap{{"Timezone", QVariant(QString("Pacific/Kiritimati"))}} << QStringList{};
  } else {
    service = "org.freedesktop.login1";
    signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                        "PrepareForSleep");
    signal << (std::strcmp(argv[1], "sleep") == 0);
  }
  if (!bus.isConnected() || !bus.registerService(service)) {
    std::fprintf(stderr, "cannot take %s on the bus\n", qPrintable(service));
    return 1;
  }
  if (!bus.send(signal)) {
    return 1;
  }
  // A round trip to the bus: the signal has left before we go.
  bus.interface()->serviceOwner(service);
  return 0;
}
