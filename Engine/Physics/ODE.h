// Integrators of ordinary differential equations: `teODE` advances a state of N floats given its
// derivative; `teODERK4` is the classic fourth-order Runge-Kutta step. Each rigid body owns one
// over its six-float state.
#pragma once

#include <cstddef>

/// Writes the N floats of d(state)/dt. t is the time within the step.
using teODEDerivative = void (*)(const float* state, float* derivative, void* context, float t);

class teODE
{
public:
    int size;                   ///< N, floats in a state
    teODEDerivative derivative;
    void* context;              ///< borrowed; handed back to the callback

    teODE(int n, teODEDerivative callback, void* callbackContext)
        : size(n), derivative(callback), context(callbackContext)
    {
    }
    virtual ~teODE() = default;
    /// Advances source from t0 to t1 into destination (which may be source).
    virtual void Solve(const float* source, float* destination, float t0, float t1) = 0;

    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes);
};

class teODERK4 : public teODE
{
public:
    /// Takes five work arrays of N floats from the pool.
    teODERK4(int n, teODEDerivative callback, void* callbackContext);
    ~teODERK4() override;
    teODERK4(const teODERK4&) = delete;
    teODERK4& operator=(const teODERK4&) = delete;

    /// One RK4 step; writes the destination only at the end, so in-place use is safe.
    void Solve(const float* source, float* destination, float t0, float t1) override;

private:
    float* m_trial;
    float* m_k1;
    float* m_k2;
    float* m_k3;
    float* m_k4;
};
