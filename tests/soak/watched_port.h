// Simulated ports watched by the model: each device forwards to its simulated one and shows every
// open, close and request to the model, which records what it did not expect.
#pragma once

#include "serial/port.h"
#include "soak/port_model.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace soak {

class Watch {
  public:
    explicit Watch(PortModel& portModel) : model(portModel) {}

    // Sessions the program has open now, by COM number, to read the port's state through.
    struct Open {
        int n;
        qpm::serial::Port* inner;
    };
    std::vector<Open> sessions;

    // Compares what the open ports answer to the side-effect-free queries with the model.
    void checkOpenPorts();

    PortModel& model;
    std::vector<std::string> mismatches;
    int requests = 0; // made by the program
};

std::unique_ptr<qpm::serial::Device> watched(int n, std::unique_ptr<qpm::serial::Device> device,
                                             Watch& watch);

} // namespace soak
