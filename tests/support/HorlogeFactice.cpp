/*
 * A fake clock whose waits advance the stored time instantly, counting them and notifying
 * surAttente.
 */
#include "support/HorlogeFactice.h"

namespace velorin::test {

HorlogeFactice::HorlogeFactice(QDateTime depart)
    : maintenant_(std::move(depart))
{
}

void HorlogeFactice::attendre(int ms)
{
    ++attentes;
    totalAttenduMs += ms;
    maintenant_ = maintenant_.addMSecs(ms);
    if (surAttente) surAttente(attentes);
}

} // namespace velorin::test
