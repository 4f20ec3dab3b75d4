#pragma once
// The figures of a settlement that every sheet, mail and overview prints, worked out once.
#include "Unit_Currency.h"

// What a settlement asks of the owner (negative: what he gets back), as its sheet prints it
// and its mail names it: the reserve call and the cost less the payments taken to the cent
// as every screen shows them, rounded up to the cent.
Currency AfrekeningDue(Currency AReserve, Currency ACost, Currency APayments);

// A settlement's figures as its sheet prints them and the overview shows them: the
// payments to the cent, the cost, their balance, the reserve call as what is left of the
// amount due (the reserve itself when it is in cents; a reserve share of four decimals,
// as a partial sale leaves one, taken to the cent the amount due is rounded to) and the
// amount due. They add up to the cent: Payments - Cost = Saldo, Cost + Reserve - Payments
// = Due.
struct TAfrekeningCijfers {
    Currency Payments, Cost, Saldo, Reserve, Due;
};
TAfrekeningCijfers AfrekeningCijfers(Currency AReserve, Currency ACost, Currency APayments);
