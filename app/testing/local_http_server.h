// A small HTTP server on 127.0.0.1 for the tests of what the program sends:
// it takes PUT requests on a port of its own and answers as told (stores
// and says 201, refuses with 500, or takes the request and never answers).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pavrino::app::testing {

// Accepts connections on a background thread, one at a time, and reads each request's head and
// body before answering and closing. The listener is bound in the constructor, so the port is
// known before a test builds its URL. Requests are shared with the test's thread under a mutex,
// while the stop flag and head count are atomics. Every blocking read or accept is preceded by a
// wait that watches the stop flag, which lets the destructor join the thread.
class LocalHttpServer {
 public:
  enum class Answer { Store, Refuse, Silent };
  struct Request {
    std::string method, path, body;
  };

  explicit LocalHttpServer(Answer answer) : answer_(answer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, read back by getsockname; if a step fails, port_
    // stays 0 and no thread starts.
    a.sin_port = 0;
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    // Joined before the listener is closed, so the thread never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/orders/"; }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Requests whose head arrived (the silent server's included).
  int Heads() const { return heads_; }

 private:
  // Waits for the socket to be readable; false once the server stops.
  bool Wait(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      // The 50 ms timeout bounds how long a stop goes unnoticed.
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  void Serve() {
    while (Wait(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Take(fd);
      ::close(fd);
    }
  }
  // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
  // SIGPIPE.
  static void Send(int fd, const std::string& s) { (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  void Take(int fd) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd;
    // The whole buffer is searched again after each read, so a blank line split between two reads
    // is still found.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      if (!Wait(fd)) return;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    ++heads_;
    std::string head = data.substr(0, headEnd);
    std::string body = data.substr(headEnd + 4);
    if (answer_ == Answer::Silent) {
      // Holds the connection until the client closes or the server stops; the request counts in
      // Heads() but never reaches Requests().
      while (Wait(fd)) {
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
      }
      return;
    }
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t length = 0;
    if (const std::size_t at = lower.find("content-length:"); at != std::string::npos)
      length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    // Sent before the body is read, since such a client may hold the body back until it gets this.
    if (lower.find("expect: 100-continue") != std::string::npos) Send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    while (body.size() < length) {
      if (!Wait(fd)) return;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      body.append(buffer, static_cast<std::size_t>(n));
    }
    // For "PUT /orders/a HTTP/1.1", sp1 is 3 and sp2 is 13, giving "PUT" and the 9 characters
    // "/orders/a".
    const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    {
      // Recorded before the reply, so a client that has its answer finds the request listed.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({head.substr(0, sp1), head.substr(sp1 + 1, sp2 - sp1 - 1), body});
    }
    Send(fd, answer_ == Answer::Store ? "HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                      : "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
                                        "Connection: close\r\n\r\n");
  }

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> heads_{0};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace pavrino::app::testing
