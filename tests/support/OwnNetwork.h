#pragma once
// The calling thread in a network namespace of its own, with its loopback
// up, until the object goes: a driver online on any loopback address of it
// and test devices beside it meet nothing of another run, and a limited
// broadcast stays inside it.

#include <string>

namespace korvo::test {

class OwnNetwork
{
public:
    OwnNetwork();
    ~OwnNetwork();
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;
    bool Ready() const { return m_entered && m_up; }
    const std::string& Error() const { return m_error; }

private:
    int m_home;
    bool m_entered = false;
    bool m_up = false;
    std::string m_error;
};

} // namespace korvo::test
