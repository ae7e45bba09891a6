/*
 * Advances a float state by one classic Runge-Kutta step: the callback is evaluated four times,
 * each slope shapes the next trial state, and a weighted sum of the four slopes gives the result.
 * Integrators and their work arrays live in the engine pool.
 */
#include "Engine/Physics/ODE.h"

#include "Engine/Core/ObjectAllocator.h"

void* teODE::operator new(std::size_t bytes)
{
    return tePoolNew(unsigned(bytes));
}

void teODE::operator delete(void* p, std::size_t bytes)
{
    // Through the virtual destructor, bytes is the size of the object's real class, even when it
    // is deleted as a teODE.
    tePoolDelete(p, unsigned(bytes));
}

teODERK4::teODERK4(int n, teODEDerivative callback, void* callbackContext)
    : teODE(n, callback, callbackContext)
{
    const unsigned bytes = unsigned(n) * sizeof(float);
    m_trial = static_cast<float*>(tePoolNew(bytes));
    m_k1 = static_cast<float*>(tePoolNew(bytes));
    m_k2 = static_cast<float*>(tePoolNew(bytes));
    m_k3 = static_cast<float*>(tePoolNew(bytes));
    m_k4 = static_cast<float*>(tePoolNew(bytes));
}

teODERK4::~teODERK4()
{
    // The pool is given the byte count again here, so size must not change during the integrator's
    // life.
    const unsigned bytes = unsigned(size) * sizeof(float);
    tePoolDelete(m_trial, bytes);
    tePoolDelete(m_k1, bytes);
    tePoolDelete(m_k2, bytes);
    tePoolDelete(m_k3, bytes);
    tePoolDelete(m_k4, bytes);
}

// h = t1 - t0
// k1 = f(y, t0)            k2 = f(y + k1 h/2, t0 + h/2)
// k3 = f(y + k2 h/2, t0 + h/2)   k4 = f(y + k3 h, t1)
// y' = y + (2 (k2 + k3) + k1 + k4) h/6
void teODERK4::Solve(const float* source, float* destination, float t0, float t1)
{
    const int n = size;
    const float h = t1 - t0;
    const float half = h * 0.5f;
    derivative(source, m_k1, context, t0);
    for (int i = 0; i < n; ++i)
        m_trial[i] = source[i] + m_k1[i] * half;
    derivative(m_trial, m_k2, context, t0 + half);
    for (int i = 0; i < n; ++i)
        m_trial[i] = source[i] + m_k2[i] * half;
    derivative(m_trial, m_k3, context, t0 + half);
    for (int i = 0; i < n; ++i)
        m_trial[i] = source[i] + m_k3[i] * h;
    derivative(m_trial, m_k4, context, t1);
    const float sixth = h * 0.16666667f;
    // With all four slopes 3 and h = 0.1, the sum is 18 and the state grows by 0.3.
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] + ((m_k2[i] + m_k3[i]) * 2.0f + m_k1[i] + m_k4[i]) * sixth;
}
