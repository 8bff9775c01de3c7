#include "app/CommandLine.h"

using namespace Qt::StringLiterals;

TCommandLine ParseCommandLine(int argc, char **argv) {
  TCommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == u"--help"_s || arg == u"-h"_s) {
      cl.Help = true;
    } else if (arg == u"--version"_s || arg == u"-v"_s) {
      cl.Version = true;
    } else if (arg == u"--udp-port"_s) {
      bool ok = false;
      const uint port = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]).toUInt(&ok) : 0;
      if (!ok || port == 0 || port > 65535) {
        cl.Error = u"--udp-port needs a port number"_s;
        return cl;
      }
      cl.UdpPort = quint16(port);
    } else if (arg == u"--screenshot"_s) {
      if (i + 1 >= argc) {
        cl.Error = u"--screenshot needs a file"_s;
        return cl;
      }
      cl.Screenshot = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == u"--copy-store"_s) {
      if (i + 2 >= argc) {
        cl.Error = u"--copy-store needs a source and a target store"_s;
        return cl;
      }
      cl.CopyFrom = QString::fromLocal8Bit(argv[++i]);
      cl.CopyTo = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == u"--replace"_s) {
      cl.Replace = true;
    } else if (arg == u"--demo"_s) {
      cl.Demo = true;
    } else if (arg == u"--login"_s) {
      cl.Login = true;
    } else if (arg == u"--home"_s) {
      if (i + 1 >= argc) {
        cl.Error = u"--home needs a folder"_s;
        return cl;
      }
      cl.Home = QString::fromLocal8Bit(argv[++i]);
    } else if (arg.startsWith(u"--home="_s)) {
      cl.Home = arg.mid(7);
    } else if (arg.startsWith(u'-') && !arg.startsWith(u"-platform"_s)) {
      // Qt's own options (-platform, -style ...) pass through to the toolkit.
      cl.Error = u"unknown option: "_s + arg;
      return cl;
    }
  }
  if (cl.Replace && cl.CopyFrom.isEmpty())
    cl.Error = u"--replace goes with --copy-store"_s;
  return cl;
}

QString UsageText() {
  return u"Usage: trunkdesk [--demo] [--home DIR] [--login] [--udp-port N] [--help] [--version]\n"
         u"       trunkdesk [--home DIR] --copy-store FROM TO [--replace]\n"
         u"\n"
         u"Trunkdesk, the attendant console of an IP telephone exchange.\n"
         u"\n"
         u"  --home DIR   keep settings, language packs, the database and the log in DIR\n"
         u"               (default: the folder of the program); missing files are\n"
         u"               copied in at start, nothing present is overwritten\n"
         u"  --demo       a simulated hotel exchange inside the console, logged in to it\n"
         u"               with a throwaway home: a working console with one command\n"
         u"  --login      log in at start with the saved number and password, so an\n"
         u"               unattended front-desk PC comes up logged in\n"
         u"  --udp-port N where the exchange's status pushes arrive (default 5009)\n"
         u"  --screenshot FILE  4 s after start write FILE (the main window) and\n"
         u"               FILE-<page>.png for its pages and windows, then close\n"
         u"  --copy-store FROM TO  copy a store into another and exit: the desk's file\n"
         u"               onto a database server, or back. Each of FROM and TO is\n"
         u"                 a file, e.g. Database/Notes_DB.db\n"
         u"                 postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?service=NAME]\n"
         u"                 pg:  the database server [DB] in sys.ini names\n"
         u"               The target gets the console's tables, then all rows in one\n"
         u"               transaction, with their IDs and dates; any failure leaves\n"
         u"               nothing copied. Close the consoles on both stores first.\n"
         u"               A password may also come from ~/.pgpass or PGPASSWORD.\n"
         u"  --replace    let --copy-store overwrite a target that holds data\n"
         u"  --version    print the version and exit\n"
         u"  --help       print this text and exit\n"_s;
}

QString VersionText() {
  return u"Trunkdesk ver5.2"_s;
}
