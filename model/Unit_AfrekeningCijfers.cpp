/*
 * Works out a settlement's figures from reserve, cost and payments, with AfrekeningDue as the one
 * place that rounds the amount due.
 */
#include "Unit_AfrekeningCijfers.h"

Currency AfrekeningDue(Currency AReserve, Currency ACost, Currency APayments) {
    return CeilToCent(AReserve + ACost - RoundCurrencyHalfAway(APayments, 2));
}

TAfrekeningCijfers AfrekeningCijfers(Currency AReserve, Currency ACost, Currency APayments) {
    TAfrekeningCijfers figures;
    figures.Payments = RoundCurrencyHalfAway(APayments, 2);
    figures.Cost = ACost;
    figures.Saldo = figures.Payments - ACost;
    figures.Due = AfrekeningDue(AReserve, ACost, APayments);
    // Reserve 10.005, cost 100 and payments 50 give Due 60.01, hence Reserve 10.01.
    figures.Reserve = figures.Due - ACost + figures.Payments;
    return figures;
}
