// The direct solution of Janbu's interslice shear forces at a factor held fixed: on random slice
// sets, the shear forces it returns must be given back by the interslice forces they imply
// (T = Φ(T), with Φ written out here from the procedure's equations), and its residual must be
// that of the factor equation at that state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/janbu.h"

namespace talud {
namespace {

// Φ(T): shear differences, the forces B and A, the normal force increments dE = B - A/F summed
// from the toe, and the shear on each right face from moment equilibrium about the base with
// the line of thrust; T on the last face is zero.
std::vector<double> Phi(const std::vector<DovelaJanbu>& dv, double F, const std::vector<double>& T,
                        double& sumaA, double& sumaB) {
    const std::size_t m = dv.size();
    std::vector<double> dE(m);
    sumaA = 0.0;
    sumaB = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        const double dT = T[j] - (j > 0 ? T[j - 1] : 0.0);
        const double tA = dv[j].tanA;
        const double B = dv[j].B0 + dT * tA;
        const double nAlfa = (1.0 + tA * dv[j].tanPhi / F) / (1.0 + tA * tA);
        const double A = (dv[j].Ap0 + dT * dv[j].tanPhi) / nAlfa;
        dE[j] = B - A / F;
        sumaA += A;
        sumaB += B;
    }
    std::vector<double> Tn(m, 0.0);
    double E = 0.0;
    for (std::size_t j = 0; j + 1 < m; ++j) {
        E += dE[j];
        const double bb = dv[j].b + dv[j + 1].b;
        Tn[j] = -E * dv[j].tanAt - dv[j].ht * (dE[j] + dE[j + 1]) / bb +
                dv[j].zQ * (dv[j].Q + dv[j + 1].Q) / bb;
    }
    return Tn;
}

TEST(JanbuDirecta, LasCortantesSeReproducenEnConjuntosAlAzar) {
    std::mt19937 g(20261214);
    auto U = [&g](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    int resueltos = 0;
    int pruebas = 0;
    for (int caso = 0; caso < 400; ++caso) {
        const int m = caso < 20 ? 2 + caso : std::uniform_int_distribution<int>(2, 300)(g);
        std::vector<DovelaJanbu> dv(static_cast<std::size_t>(m));
        for (DovelaJanbu& d : dv) {
            d.b = U(0.05, 3.0);
            d.tanA = U(-0.6, 1.3);
            d.tanPhi = U(0.0, 0.9);
            d.B0 = U(-2.0, 40.0);
            d.Ap0 = U(0.0, 40.0);
            d.Q = U(-2.0, 2.0);
            d.zQ = U(0.0, 5.0);
            d.ht = U(0.05, 5.0);
            d.tanAt = U(-0.5, 1.0);
        }
        // A factor a float holds exactly, as the iteration's factors are.
        const double F = static_cast<float>(U(0.6, 3.0));
        IteracionJanbu it;
        for (std::vector<double>* v : {&it.Eprev, &it.dEdx, &it.dQdx, &it.T, &it.dT, &it.t, &it.B,
                                       &it.Ap, &it.n, &it.A, &it.dE, &it.E}) {
            v->assign(dv.size(), 0.0);
        }
        ++pruebas;
        double residuo = 0.0;
        const bool ok = detalle::CortantesDirectas(dv, F, it, residuo);
        double sA = 0.0;
        double sB = 0.0;
        const std::vector<double> Tn = Phi(dv, F, it.T, sA, sB);
        // A state whose driving sum is not positive is no state of the slope: refused, but its
        // shear forces are solved all the same.
        if (!ok && !(std::isfinite(residuo) && sB <= 0.0)) {
            continue;
        }
        EXPECT_EQ(ok, sB > 0.0) << "case " << caso;
        ++resueltos;
        ASSERT_EQ(it.T.back(), 0.0);
        double escala = 1.0;
        double peor = 0.0;
        for (std::size_t j = 0; j < dv.size(); ++j) {
            escala = std::max({escala, std::fabs(it.T[j]), std::fabs(Tn[j])});
            peor = std::max(peor, std::fabs(Tn[j] - it.T[j]));
        }
        EXPECT_LE(peor, 1e-7 * escala) << "case " << caso << ", " << m << " slices";
        EXPECT_NEAR(residuo, F - sA / sB, 1e-9 * (1.0 + std::fabs(F - sA / sB)))
            << "case " << caso;
        EXPECT_NEAR(it.sumaA, sA, 1e-9 * (1.0 + std::fabs(sA)));
    }
    // Singular systems are rare among random slices: nearly every case is solved.
    EXPECT_GE(resueltos * 100, pruebas * 90) << resueltos << " of " << pruebas;
}

}  // namespace
}  // namespace talud
