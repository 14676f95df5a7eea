#pragma once
// A TCP port of 127.0.0.1 for a server a test starts, held for this process
// by a lock file until the object goes. A free port is free only until
// somebody binds it: test programs starting servers at one moment can draw
// the same one, and a server that shares its port (as smbd does) or loses
// the race to bind it would leave its test talking to another test's
// server. Ports held here are never drawn by another test program of this
// machine. The lock files stay in /tmp: removing one while another program
// opens it would let two programs hold the same port.

class ReservedPort {
 public:
  // A port nobody listens on now and no other test program holds; 0 when
  // none was found.
  static ReservedPort Free();
  // The port asked for; 0 when another test program holds it.
  static ReservedPort Exactly(int port);

  ReservedPort() = default;
  ReservedPort(ReservedPort&& other) noexcept;
  ReservedPort& operator=(ReservedPort&& other) noexcept;
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;
  ~ReservedPort();

  int Number() const { return port_; }

 private:
  ReservedPort(int port, int lock) : port_(port), lock_(lock) {}

  int port_ = 0;
  int lock_ = -1;
};
