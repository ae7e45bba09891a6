// Whole-program tests start the real game, which listens on its fixed tuning port (TCP 19888).
// Another program on the machine - a second test run, another game - may hold that port. These
// helpers give a test process a network namespace of its own (loopback only, brought up), which
// the game it starts inherits, so the port is always free there; where the machine does not allow
// namespaces (they need root), the test checks the port and skips with a message when it is taken.
#pragma once

#include <cstdint>
#include <string>

/// Moves the calling process into a new network namespace with loopback up. False, with the
/// reason in why, when the system refuses (no CAP_SYS_ADMIN).
bool EnterOwnNetwork(std::string* why);

/// True when a TCP socket can bind 127.0.0.1:port now.
bool LoopbackPortFree(uint16_t port);

/// Makes port usable for a program the test starts: its own network when possible, else the
/// machine's if the port is free there. Empty on success, otherwise the reason to skip.
std::string ClaimLoopbackPort(uint16_t port);
