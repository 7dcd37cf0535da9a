/*
 * Serves each fake hidraw node as a Unix SOCK_SEQPACKET socket, so a program that opens
 * /dev/hidrawN under the temporary root talks to a simulated keyboard. Add writes the sysfs uevent
 * and report descriptor, binds a listening socket at the node path and starts a Node. The Node's
 * acceptor thread takes connections and gives each an inbound thread that passes its reports to
 * the keyboard's Write. It also starts one pump thread that reads the keyboard's reports and sends
 * each to every open connection. A single eventfd wakes every wait at once; Stop signals it, then
 * joins the acceptor, pump and inbound threads in that order before closing descriptors.
 */
#if defined(__linux__)

#include "support/fake_hidraw.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "device/hid_descriptor.h"
#include "device/sim/sim_backend.h"

namespace keyloom::testing {

namespace {

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  // Truncates any earlier content and writes the bytes unchanged; a failure is not reported.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits until `fd` is readable or `stop` is signalled; false on stop.
bool WaitReadable(int fd, int stop) {
  for (;;) {
    // The poll waits with no timeout; an interrupted poll is retried, and the stop descriptor is
    // checked first, so a signalled stop wins even when data is waiting.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents) return false;
    if (fds[0].revents) return true;
  }
}

}  // namespace

// Every thread starts with 0; only Inbound sets its own copy.
thread_local int FakeHidrawTree::current_connection = 0;

// One node: a listening socket, per accepted connection a thread that hands
// its reports to the keyboard, and one thread that sends each report of the
// keyboard to every open connection, as hidraw gives every open node a copy.
struct FakeHidrawTree::Node {
  // One accepted program. number counts from 1 on each node, and aborted is shared by the inbound
  // thread, the pump and Stop.
  struct Connection {
    int fd = -1;
    int number = 0;
    std::atomic<bool> aborted{false};
    std::thread inbound;
  };

  // Null for a node with no keyboard: connections are still accepted, their reports are dropped
  // and no pump runs.
  SimKeyboard* keyboard = nullptr;
  SimInterface iface = SimInterface::kBoot;
  HidReportDescriptor descriptor;
  int listen_fd = -1;
  int stop_fd = -1;
  std::thread acceptor;
  std::mutex mutex;
  std::list<Connection> connections;
  int connections_made = 0;
  std::thread pump;
  bool pump_running = false;  // under mutex
  std::atomic<bool> pump_stop{false};

  void Start() {
    // The eventfd counter is never read, so after Stop's one write it stays readable for every
    // waiter at once.
    stop_fd = ::eventfd(0, EFD_CLOEXEC);
    acceptor = std::thread([this] { Accept(); });
  }

  void Accept() {
    while (WaitReadable(listen_fd, stop_fd)) {
      // A failed accept just goes back to waiting.
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::unique_lock lock(mutex);
      // A std::list keeps each Connection at a fixed address while more are added, and the inbound
      // thread holds a reference to its element.
      Connection& c = connections.emplace_back();
      c.fd = fd;
      c.number = ++connections_made;
      c.inbound = std::thread([this, &c] { Inbound(c); });
      if (keyboard && !pump_running) {
        // A pump that ended with an unplug is started again for the new one.
        pump_running = true;
        // The lock is dropped before joining because the ending pump takes the mutex for its final
        // shutdowns; holding it here would deadlock.
        lock.unlock();
        if (pump.joinable()) pump.join();
        pump = std::thread([this] { Pump(); });
      }
    }
  }

  void Inbound(Connection& c) {
    current_connection = c.number;
    // The keyboard's generation when the connection began goes with every write of this
    // connection.
    const uint64_t generation = keyboard ? keyboard->generation() : 0;
    std::vector<uint8_t> report(4096);
    while (!c.aborted && WaitReadable(c.fd, stop_fd)) {
      // Each recv takes one SEQPACKET record, up to the 4096-byte buffer.
      const ssize_t n = ::recv(c.fd, report.data(), report.size(), 0);
      if (n <= 0) break;  // the program closed the node
      // A failed Write ends this connection.
      if (keyboard && !keyboard->Write(iface, generation, c.aborted, {report.data(), static_cast<size_t>(n)}, -1))
        break;
    }
    // Marking the connection aborted stops the pump sending to it, and the keyboard is woken
    // afterwards.
    c.aborted = true;
    if (keyboard) keyboard->Wake();
    ::shutdown(c.fd, SHUT_RDWR);
  }

  void Pump() {
    // The generation is taken once, when this pump starts; a later pump takes it afresh.
    const uint64_t generation = keyboard->generation();
    std::vector<uint8_t> report(descriptor.input_report_length);
    // hidraw leaves out the report-id byte of an interface that uses none.
    const size_t skip = descriptor.uses_report_ids ? 0 : 1;
    // Example: a descriptor with no report ids and an input length of 9 sends 8 bytes, starting at
    // report[1].
    size_t done = 0;
    // The loop ends on pump_stop or when Read returns false.
    while (!pump_stop && keyboard->Read(iface, generation, pump_stop, report, &done, -1)) {
      std::lock_guard lock(mutex);
      for (Connection& c : connections)
        if (!c.aborted) ::send(c.fd, report.data() + skip, report.size() - skip, MSG_NOSIGNAL);
    }
    // An unplugged keyboard: the programs see their nodes close.
    std::lock_guard lock(mutex);
    // Shutdown, not close: the descriptors stay open until Stop closes them, and the blocked
    // inbound reads end.
    for (Connection& c : connections) ::shutdown(c.fd, SHUT_RDWR);
    // Cleared under the mutex so the next accepted connection starts a new pump.
    pump_running = false;
  }

  void Stop() {
    if (stop_fd >= 0) {
      const uint64_t one = 1;
      // Writing 1 makes stop_fd readable for every WaitReadable at once.
      [[maybe_unused]] ssize_t n = ::write(stop_fd, &one, sizeof one);
    }
    // The acceptor is joined first so no connection or pump can start during teardown.
    if (acceptor.joinable()) acceptor.join();
    pump_stop = true;
    // The keyboard is woken after pump_stop is set so a Read still waiting returns and the pump
    // can be joined.
    if (keyboard) keyboard->Wake();
    if (pump.joinable()) pump.join();
    for (Connection& c : connections) {
      // Each connection is aborted and shut down so its inbound recv returns; the second Wake
      // frees any Write still waiting.
      c.aborted = true;
      ::shutdown(c.fd, SHUT_RDWR);
    }
    if (keyboard) keyboard->Wake();
    for (Connection& c : connections) {
      if (c.inbound.joinable()) c.inbound.join();
      ::close(c.fd);
    }
    // Cleared only after every inbound thread is joined, since each holds a reference into the
    // list.
    connections.clear();
    if (listen_fd >= 0) ::close(listen_fd);
    if (stop_fd >= 0) ::close(stop_fd);
    // Marked closed so a second Stop, from Remove and then the destructor, closes nothing twice.
    listen_fd = stop_fd = -1;
  }
};

// The whole tree lives in a fresh temporary folder, which TempFolder removes at destruction.
FakeHidrawTree::FakeHidrawTree() : root_("keyloom-hidraw-") {
  std::filesystem::create_directories(root() / "sys/class/hidraw");
  std::filesystem::create_directories(root() / "dev");
}

FakeHidrawTree::~FakeHidrawTree() {
  // Every node is stopped, which joins its threads, before any Node is destroyed.
  for (auto& [node, n] : nodes_) n->Stop();
  nodes_.clear();
}

LinuxHidRoots FakeHidrawTree::roots() const { return {(root() / "sys").string(), (root() / "dev").string()}; }

std::string FakeHidrawTree::Add(uint16_t vendor_id, uint16_t product_id, std::span<const uint8_t> descriptor,
                                SimKeyboard* keyboard, SimInterface iface, const std::string* uevent) {
  // Numbers only count up, so a name freed by Remove is not used again.
  const std::string name = "hidraw" + std::to_string(next_number_++);
  const auto device = root() / "sys/class/hidraw" / name / "device";
  std::filesystem::create_directories(device);
  char id[64];
  // %08X pads each id to eight hex digits: vendor 0x1234 and product 0x00AB give
  // HID_ID=0003:00001234:000000AB.
  std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", vendor_id, product_id);
  // A caller-given uevent replaces the whole text, HID_ID included.
  WriteFile(device / "uevent", uevent ? *uevent : std::string("DRIVER=hid-generic\n") + id + "HID_NAME=Fake\n");
  WriteFile(device / "report_descriptor",
            std::string_view(reinterpret_cast<const char*>(descriptor.data()), descriptor.size()));

  auto node = std::make_unique<Node>();
  node->keyboard = keyboard;
  node->iface = iface;
  // A descriptor that does not parse leaves the Node's default descriptor in place.
  if (auto d = ParseReportDescriptor(descriptor)) node->descriptor = *d;
  const std::string path = (root() / "dev" / name).string();
  node->listen_fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero, so a path as long as sun_path is refused.
  if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // bind creates the socket file at the node path, which is what a program opens as the device.
  if (::bind(node->listen_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(node->listen_fd, 16) != 0)
    throw std::runtime_error("cannot serve " + path);
  node->Start();
  // Nodes are keyed by path, which Remove looks up.
  nodes_[path] = std::move(node);
  return path;
}

void FakeHidrawTree::AddKeyboard(SimKeyboard& keyboard) {
  const KeyboardModel& m = keyboard.model();
  // Three nodes are added in this order, numbered after any nodes added earlier.
  for (SimInterface iface : {SimInterface::kBoot, SimInterface::kConsumer, SimInterface::kVendor})
    keyboard_nodes_[iface] = Add(m.vendor_id, m.product_id, SimReportDescriptor(iface), &keyboard, iface);
}

std::string FakeHidrawTree::NodeOf(SimInterface iface) const {
  auto it = keyboard_nodes_.find(iface);
  // An interface that was never added gives an empty string.
  return it == keyboard_nodes_.end() ? std::string() : it->second;
}

void FakeHidrawTree::Remove(const std::string& path) {
  auto it = nodes_.find(path);
  // An unknown path is ignored.
  if (it == nodes_.end()) return;
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  // The sysfs entry and socket file go first, so a scan no longer finds the node while its threads
  // are still being stopped; errors are ignored.
  std::filesystem::remove_all(root() / "sys/class/hidraw" / name, ec);
  std::filesystem::remove(path, ec);
  it->second->Stop();
  nodes_.erase(it);
}

void FakeHidrawTree::RemoveKeyboard() {
  // Remove does not touch keyboard_nodes_, so the map is cleared once the loop is done.
  for (const auto& [iface, path] : keyboard_nodes_) Remove(path);
  keyboard_nodes_.clear();
}

}  // namespace keyloom::testing

#endif
