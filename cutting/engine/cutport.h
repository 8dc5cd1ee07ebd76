// The Brontel cutter's library: the strokes of a cut job and the panel's
// small command records, sent to the cutter over USB (the format is written
// down in brontel_wire.md beside this file), and the cutter's state posted
// to the window that opened it.
//
// Every call runs on the user-interface thread and returns once the cutter
// has answered (or the device time limit has passed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cutting/engine/plotter_library.h"
#include "cutting/engine/usb_link.h"

namespace cutting {

// Steps of the cutter per inch: the unit of the strokes and of the feed
// lengths.
constexpr int kBrontelStepsPerInch = 1650;

// Messages the library posts to the window given to Open.
enum CutportMessage : unsigned {
  kCutportReady = 0x2B10,
  kCutportCutting = 0x2B15,
  kCutportIdle = 0x2B16,
  kCutportStatus = 0x2B17,  // wParam 12: head speed; 14: pressure (lParam)
};

// Why Open failed.
enum CutportOpenResult : int {
  kCutportOpened = 0,
  kCutportNoDevice = 1,     // no Brontel id of usb_devices.cfg on the bus (or no USB)
  kCutportAccess = 2,       // the account may not open the device
  kCutportBusy = 3,         // another program holds it
  kCutportNoAnswer = 4,     // it does not answer as a Brontel cutter
};

class Cutport {
 public:
  using Poster = std::function<void(void* window, unsigned message, int wParam, long lParam)>;

  Cutport() = default;
  Cutport(const Cutport&) = delete;
  Cutport& operator=(const Cutport&) = delete;
  ~Cutport();

  // Opens the first Brontel cutter on the bus; 0 when it is ready, and its
  // messages go to window from then on (else a CutportOpenResult).
  int Open(void* window);
  // One stroke of count (x, y) points in cutter steps.
  void SendStroke(const int* pairs, int count);
  // The job's strokes are all sent.
  void EndStrokes();
  // 1 when the cutter has cut everything it was sent.
  int Finished();
  // Nonzero while the cutter is open and answering.
  int Connected();
  // What the cutter's last report said: its state (0 idle, 1 cutting,
  // 2 paused) and the strokes it holds not yet cut.
  int State() const { return m_state; }
  std::int32_t StrokesWaiting() const { return m_waiting; }
  // Lets the cutter go.
  void Disconnect();
  // One command record (code, a, b, unused, 32-bit value).
  void Command(void* window, const unsigned char record[8]);
  void Pause(void* window);
  void Resume(void* window);
  // A length as the value of the feed records: steps, from millimetres
  // when flag is 1, from inches otherwise.
  int LengthValue(double length, int flag);

  // A Brontel cutter is on the bus (it need not be open).
  bool DevicePresent();
  // Asks the cutter how it is and posts what changed; false when it did
  // not answer (the connection is then closed).
  bool Poll();
  // What went wrong last, in a few English words; empty when nothing did.
  const std::string& LastError() const { return m_lastError; }
  // The ids of the cutter found last, "vvvv:pppp".
  const std::string& DeviceName() const { return m_deviceName; }
  // Where posted messages go (the window's own queue).
  void SetPoster(Poster post) { m_post = std::move(post); }

 private:
  struct Report {
    int code = 0, result = 0, state = 0;
    std::int32_t headSpeed = 0, pressure = 0, waiting = 0;
  };
  bool Exchange(const unsigned char* packet, int size, Report* report);
  bool Send(const unsigned char* data, int size);
  bool Receive(int code, Report* report);
  void Note(const Report& report);
  void Post(unsigned message, int wParam, long lParam);
  void Fail(const std::string& why);
  void CloseDevice();
  bool SendSimple(int code);

  UsbDeviceHandle m_handle = nullptr;
  UsbBulkEndpoints m_endpoints;
  bool m_linkUp = false;     // Init of the bus balanced by an Exit to come
  bool m_known = false;      // a report was read since the cutter opened
  int m_state = 0;
  std::int32_t m_headSpeed = 0, m_pressure = 0, m_waiting = 0;
  void* m_window = nullptr;
  Poster m_post;
  std::string m_lastError;
  std::string m_deviceName;
};

// A text of the string table about the cutter of the library: %1 stands for
// its USB ids, %2 for what went wrong last.
std::string CutportText(unsigned id, const Cutport& cutter);

// The model record the cutter set-up offers for a Brontel cutter.
PInformation BrontelModelRecord();

// The program's one Brontel library.
Cutport& BrontelLibrary();
// Closes the cutter and forgets everything the library knew (its poster too).
void ResetBrontelLibrary();

}  // namespace cutting
