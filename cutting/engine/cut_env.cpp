#include "cutting/engine/cut_env.h"

#include <chrono>
#include <thread>

#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace cutting {

CutEnvironment::CutEnvironment() { ResetToDefaults(); }

void CutEnvironment::ResetToDefaults() {
  sleep = [](int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  programFolder.clear();
  unitMode = 1;
  cutStationMode = false;
  routerLift = 0.0;
  routerDepth = 0.0;
  currentPass = 1;
  language = "en";
  portDevices.clear();
  deviceFolder = "/dev";
  deviceTimeoutMs = 10000;
}

int CutEnvironment::ProfileInt(const std::string& s, const std::string& k, int def) const {
  return static_cast<int>(GetProfileInt(s.c_str(), k.c_str(), def));
}
std::string CutEnvironment::ProfileString(const std::string& s, const std::string& k,
                                          const std::string& def) const {
  const CString v = GetProfileString(s.c_str(), k.c_str(), def.c_str());
  return std::string(v.GetString(), static_cast<size_t>(v.GetLength()));
}
void CutEnvironment::WriteProfileInt(const std::string& s, const std::string& k, int v) const {
  ::WriteProfileInt(s.c_str(), k.c_str(), v);
}
void CutEnvironment::WriteProfileString(const std::string& s, const std::string& k,
                                        const std::string& v) const {
  ::WriteProfileString(s.c_str(), k.c_str(), v.c_str());
}
void CutEnvironment::Message(const std::string& text) const { AfxMessageBox(CString(text), MB_OK); }
std::string Windows1252(std::string_view utf8) { return CString::FromUtf8(utf8).str(); }

void CutEnvironment::Sleep(int ms) const {
  if (sleep) sleep(ms);
}

CutEnvironment& CutEnv() {
  static CutEnvironment env;
  return env;
}

std::string CutString(int id) {
  const bool fr = CutEnv().language == "fr";
  switch (id) {
    case 2483:
      return fr ? "Impossible d'initialiser votre d\xE9" "coupeur. V\xE9rifiez votre configuration"
                : "Can't initialize the cutting device, please check your configuration.";
    case 2484:
      return fr ? " de d\xE9" "coupe (Port, Vitesse etc ... )" : "Bad plotter file";
    case 2485:
      return fr ? "Mauvais fichier de d\xE9" "coupe. V\xE9rifiez votre configuration."
                : "Bad plotter file";
    // Why a port did not open; %1 is the port's name (and its device).
    case 98900:
      return fr ? "Port %1 : ce p\xE9riph\xE9rique n'existe pas sur cet ordinateur. Le d\xE9" "coupeur est-il branch\xE9 et allum\xE9 ?"
                : "Port %1: this device does not exist on this computer. Is the cutter plugged in and switched on?";
    case 98901:
      return fr ? "Port %1 : acc\xE8s refus\xE9. Votre compte n'a pas le droit d'utiliser ce port."
                : "Port %1: access refused. Your account is not allowed to use this port.";
    case 98902:
      return fr ? "Port %1 : ce port est d\xE9j\xE0 utilis\xE9 par un autre programme."
                : "Port %1: the port is already in use by another program.";
    case 98903:
      return fr ? "Port %1 : ce n'est pas un port de communication."
                : "Port %1: this is not a communication port.";
    case 98904:
      return fr ? "Port %1 : aucun p\xE9riph\xE9rique n'est associ\xE9 \xE0 ce port."
                : "Port %1: no device is set for this port.";
    case 98905:
      return fr ? "Port %1 : le port refuse ces r\xE9glages (vitesse, bits, parit\xE9)."
                : "Port %1: the port does not accept these settings (speed, bits, parity).";
    case 98906:
      return fr ? "Port %1 : le port n'a pas pu \xEAtre ouvert (erreur syst\xE8me %2)."
                : "Port %1: the port could not be opened (system error %2).";
    // A port that opened but stopped taking or giving data; %2 is the time limit.
    case 98907:
      return fr ? "Port %1 : le d\xE9" "coupeur n'a pas pris les donn\xE9" "es en %2 ms. Est-il allum\xE9 et en ligne ?"
                : "Port %1: the cutter did not take the data within %2 ms. Is it switched on and online?";
    case 98908:
      return fr ? "Port %1 : pas de r\xE9ponse en %2 ms."
                : "Port %1: no answer within %2 ms.";
    // No port to open (%1 is the cutter's model), and where a port is chosen.
    case 98909:
      return fr ? "Aucun port n'est choisi pour le d\xE9" "coupeur \xAB %1 \xBB. Choisissez son port dans Configuration > D\xE9" "coupeur, ou cochez \xAB \xC9" "crire sur fichier \xBB."
                : "No port is chosen for the cutter \"%1\". Choose its port in Configuration > Plotter, or tick \"Write to file\".";
    case 98910:
      return fr ? "Le d\xE9" "coupeur \xAB %1 \xBB \xE9" "crit dans un fichier : cochez \xAB \xC9" "crire sur fichier \xBB pour choisir le fichier, ou choisissez son port dans Configuration > D\xE9" "coupeur."
                : "The cutter \"%1\" writes to a file: tick \"Write to file\" to choose the file, or choose its port in Configuration > Plotter.";
    case 98911:
      return fr ? "Choisissez le port du d\xE9" "coupeur dans Configuration > D\xE9" "coupeur."
                : "Choose the cutter's port in Configuration > Plotter.";
    // A port or an output file that failed while in use; %2 is the system's error number.
    case 98750:
      return fr ? "Port %1 : le p\xE9riph\xE9rique a \xE9t\xE9 d\xE9" "connect\xE9 pendant l'envoi. Le c\xE2" "ble est-il branch\xE9 et le d\xE9" "coupeur allum\xE9 ?"
                : "Port %1: the device was disconnected while in use. Is the cable plugged in and the cutter switched on?";
    case 98751:
      return fr ? "Port %1 : la liaison avec le p\xE9riph\xE9rique a \xE9" "chou\xE9 (erreur d'entr\xE9" "e/sortie). V\xE9rifiez le c\xE2" "ble et le d\xE9" "coupeur."
                : "Port %1: the connection to the device failed (input/output error). Check the cable and the cutter.";
    case 98752:
      return fr ? "Port %1 : les donn\xE9" "es n'ont pas pu \xEAtre envoy\xE9" "es (erreur syst\xE8me %2)."
                : "Port %1: the data could not be sent (system error %2).";
    case 98753:
      return fr ? "Port %1 : la r\xE9ponse du p\xE9riph\xE9rique n'a pas pu \xEAtre lue (erreur syst\xE8me %2)."
                : "Port %1: the answer of the device could not be read (system error %2).";
    case 98754:
      return fr ? "Port %1 : le port n'a pas pu \xEAtre ferm\xE9 correctement (erreur syst\xE8me %2)."
                : "Port %1: the port could not be closed properly (system error %2).";
    // A port that failed in the middle of a job: the cutter has part of it.
    case 98759:
      return fr ? "La d\xE9" "coupe s'est arr\xEAt\xE9" "e pendant l'envoi : le d\xE9" "coupeur n'a re\xE7u qu'une partie du travail."
                : "The cut stopped while it was being sent: the cutter received only part of the job.";
    case 98755:
      return fr ? "Fichier %1 : le disque est plein." : "File %1: the disk is full.";
    case 98756:
      return fr ? "Fichier %1 : le fichier n'a pas pu \xEAtre \xE9" "crit (erreur syst\xE8me %2)."
                : "File %1: the file could not be written (system error %2).";
    case 98757:
      return fr ? "Fichier %1 : le fichier n'a pas pu \xEAtre cr\xE9\xE9 (erreur syst\xE8me %2)."
                : "File %1: the file could not be created (system error %2).";
    case 98758:
      return fr ? "Fichier %1 : acc\xE8s refus\xE9. Choisissez un autre dossier."
                : "File %1: access refused. Choose another folder.";
    default:
      return std::string();
  }
}

}  // namespace cutting
