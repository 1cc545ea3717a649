/*
 * Spreads the amounts a cashier typed on a household's account over its balance rows and groups
 * the result into document lines. distributePayment decides the document kind from the signs of
 * all typed amounts. It then posts every tax row and each fee or debit row with a non-zero amount,
 * producing lines plus the new balances FinalTmp, FTaxe and FDebit that commitPosting later
 * writes. postPayment groups the lines by DENUM, GRUPA and letter, stamping series, peeked receipt
 * number and classification code. changeLineSplit redistributes a grouped line's parts only while
 * its total stays the same.
 */
#include "collect/payment_posting.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "app/app_state.h"
#include "cash/classification_codes.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::collect {

using namespace std::chrono;

std::string_view kindLetter(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Receipt:
            return "C";
        case DocumentKind::Transfer:
            return "V";
        case DocumentKind::PaymentOrder:
            return "O";
        case DocumentKind::AccountingNote:
            return "N";
    }
    return "C";
}

std::string_view kindDocJus(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Receipt:
            return "CHITANTA";
        case DocumentKind::Transfer:
            return "VIRAMENT";
        case DocumentKind::PaymentOrder:
            return "O.P.";
        case DocumentKind::AccountingNote:
            return "N.C.";
    }
    return "CHITANTA";
}

std::vector<std::string> kindChoices(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Receipt:
        case DocumentKind::Transfer:
            // A receipt and a transfer offer the same two choices, since the cashier turns a
            // receipt into a transfer by choosing "VIRAMENT".
            return {"CHITANTA", "VIRAMENT"};
        case DocumentKind::PaymentOrder:
            return {"Ordin de plata"};
        case DocumentKind::AccountingNote:
            return {"Nota contabila"};
    }
    return {};
}

DocumentKind documentKind(const HouseholdAccount& account) {
    // plus sums the positive typed amounts and minus the magnitudes of the negative ones across
    // taxes, fees and debits: +300 on a tax and -300 on a fee give plus 300 and minus 300.
    std::int64_t plus = 0, minus = 0;
    auto add = [&](std::int64_t e) {
        if (e > 0) plus += e;
        if (e < 0) minus -= e;
    };
    for (const auto& t : account.taxes)
        add(t.ACHITAT);
    for (const auto& f : account.fees)
        add(f.ACHITAT);
    for (const auto& d : account.debits)
        add(d.ACHITAT);
    // Nothing typed anywhere is refused before any row is posted.
    if (plus + minus == 0)
        throw Refusal(app::RefusalKind::Error, std::string(kPostingTitle),
                      std::string(kNothingEntered), "");
    // Amounts in both directions must cancel: +300 with -200 is refused as an unbalanced note,
    // while +300 with -300 becomes an accounting note.
    if (plus != 0 && minus != 0 && plus != minus)
        throw Refusal(app::RefusalKind::Error, std::string(kPostingTitle),
                      std::string(kNoteNotBalanced), "");
    if (plus != 0 && minus != 0) return DocumentKind::AccountingNote;
    // Only refunds make a payment order; only payments make a receipt.
    if (minus != 0) return DocumentKind::PaymentOrder;
    return DocumentKind::Receipt;
}

namespace {

std::string cut(const std::string& s, size_t n) {
    return s.size() <= n ? s : s.substr(0, n);
}

// One main-tax row: money on account, then the typed amount over arrears, increases,
// instalments and surplus.
void postTaxRow(const TaxRow& t, Date D, bool M, year Y, const std::string& letter,
                Distribution& out) {
    // The year's due points: increases on arrears run from 1 January, on the first instalment from
    // 31 March and on the second from 30 September.
    const Date jan1 = Y / January / 1;
    const Date mar31 = Y / March / 31;
    const Date sep30 = Y / September / 30;
    std::int64_t E = t.ACHITAT;
    const std::int64_t SUMA = t.SUMA, RED1 = t.RED1;
    std::int64_t REST = t.REST, DATOR = t.DATOR, DEPOZ = t.DEPOZ, MAJOR = t.MAJOR;

    DocumentLine line;
    line.GRUPA = cut(t.GRUPA, 60);
    line.TIP = letter;
    bool written = false;

    // Money on account pays the arrears with their increases, then the year's tax.
    if (DEPOZ > 0) {
        // Money on account first covers arrears plus their established increases; DEPOZ 150
        // against DATOR 80 and MAJOR 20 clears both and leaves 50 on account.
        const std::int64_t O = DATOR + MAJOR;
        if (O > 0 && O <= DEPOZ) {
            DEPOZ -= O;
            DATOR = 0;
            MAJOR = 0;
        } else if (O > DEPOZ) {
            // Used up against both, in proportion, as a payment would be split.
            const std::int64_t r = ratio4(DEPOZ, O);
            // With DEPOZ 50 against DATOR 80 and MAJOR 20 the ratio is one half, so about 10 comes
            // off MAJOR and the other 40 off DATOR; the clamp and min keep the increase share
            // between 0 and the deposit.
            std::int64_t fromMajor =
                std::clamp<std::int64_t>(applyRatio(r, MAJOR), 0, std::max<std::int64_t>(MAJOR, 0));
            fromMajor = std::min(fromMajor, DEPOZ);
            MAJOR -= fromMajor;
            DATOR -= DEPOZ - fromMajor;
            DEPOZ = 0;
        }
        if (DEPOZ > 0 && REST > 0) {
            // What is left on account then pays the year's tax at its reduced amount REST - RED1;
            // paid in full REST clears, otherwise the deposit only lowers it.
            const std::int64_t P = REST - RED1;
            if (P <= DEPOZ) {
                DEPOZ -= P;
                REST = 0;
            } else {
                REST -= DEPOZ;
                DEPOZ = 0;
            }
        }
    }

    // Money still on account here means nothing is owed on arrears or on the year's tax, so a
    // typed amount of either sign only changes the deposit.
    if (DEPOZ > 0 && E != 0) {
        // Still money on account: the whole amount goes on account (or comes off it).
        line.DEPOZIT = E;
        DEPOZ += E;
        written = true;
    } else if (E > 0) {
        written = true;
        // Arrears with their established and new increases.
        const std::int64_t V0 = DATOR > 0 ? CalcMajorari(M, jan1, D, DATOR) : 0;
        std::int64_t O = DATOR + MAJOR + V0;
        if (O > 0) {
            if (O <= E) {
                line.RESTANTA += DATOR;
                line.MAJOREST += MAJOR;
                line.MAJOR += V0;
                E -= O;
                DATOR = 0;
                MAJOR = 0;
            } else {
                // A payment short of the arrears is split in proportion; the new increases take
                // what remains, so the line's parts add up to E exactly.
                const std::int64_t r = ratio4(E, O);
                const std::int64_t majorest = applyRatio(r, MAJOR);
                const std::int64_t restanta = applyRatio(r, DATOR);
                line.MAJOREST += majorest;
                line.RESTANTA += restanta;
                line.MAJOR += E - majorest - restanta;
                MAJOR -= majorest;
                DATOR -= restanta;
                E = 0;
            }
        }
        bool done = false;
        if (E > 0 && REST > 0) {
            const auto inst = instalments(SUMA, REST);
            // A partial payment of an instalment and its increase, in proportion.
            auto partial = [&](std::int64_t due, std::int64_t increase) {
                // When E covers due the ratio is the full scale and the whole increase is taken,
                // otherwise only E's share of it; the rest counts as current tax and lowers REST.
                const std::int64_t r = due > E ? ratio4(E, due) : kFixedScale;
                const std::int64_t major = applyRatio(r, increase);
                line.MAJOR += major;
                line.CURENT += E - major;
                REST -= E - major;
                E = 0;
                done = true;
            };
            if (sys_days(D) <= sys_days(mar31)) {
                // Up to 31 March, paying at least the reduced amount earns the reduction: REST
                // 100, RED1 10 and E 95 give CURENT 100, REDUCERE 10 and DEPOZIT 5.
                if (E >= REST - RED1) {
                    const std::int64_t depozit = E - REST + RED1;
                    line.CURENT += REST;
                    line.REDUCERE += RED1;
                    line.DEPOZIT += depozit;
                    REST = 0;
                    DEPOZ += depozit;
                } else {
                    // A partial payment earns no reduction.
                    line.CURENT += E;
                    REST -= E;
                }
                E = 0;
                done = true;
            } else if (sys_days(D) <= sys_days(sep30)) {
                // Between April and September only the first instalment is late, so increases from
                // 31 March fall on its remaining part while the whole REST may be paid.
                const std::int64_t V1 = CalcMajorari(M, mar31, D, inst.firstRemaining);
                O = REST + V1;
                if (O <= E) {
                    const std::int64_t depozit = E - O;
                    line.CURENT += REST;
                    line.MAJOR += V1;
                    line.DEPOZIT += depozit;
                    REST = 0;
                    DEPOZ += depozit;
                    E = 0;
                    done = true;
                } else {
                    partial(inst.firstRemaining + V1, V1);
                }
            } else {
                // After September both instalments are late, each with increases from its own due
                // point; the first must be paid in full before the second is touched.
                const std::int64_t V1 =
                    inst.firstRemaining > 0 ? CalcMajorari(M, mar31, D, inst.firstRemaining) : 0;
                O = inst.firstRemaining + V1;
                if (O <= E) {
                    line.CURENT += inst.firstRemaining;
                    line.MAJOR += V1;
                    E -= O;
                    REST -= inst.firstRemaining;
                    if (inst.secondRemaining > 0) {
                        const std::int64_t V2 = CalcMajorari(M, sep30, D, inst.secondRemaining);
                        O = inst.secondRemaining + V2;
                        if (O <= E) {
                            line.CURENT += inst.secondRemaining;
                            line.MAJOR += V2;
                            E -= O;
                            REST -= inst.secondRemaining;
                        } else {
                            partial(O, V2);
                        }
                    }
                } else {
                    partial(O, V1);
                }
            }
        }
        // E can remain when the year's tax was already paid or both instalments were cleared;
        // whatever is left goes on account.
        if (!done && E > 0) {
            // The surplus goes on account.
            line.DEPOZIT += E;
            DEPOZ += E;
        }
    }
    // A negative amount with no money left on account changes nothing.
    if (written) out.lines.push_back(line);
    // Each tax row's new balance is recorded even when no line was written, because money on
    // account can change it without any typed amount.
    out.FinalTmp.push_back({t.IDRES, SUMA, REST, RED1, DATOR, DEPOZ, MAJOR});
}

void postFeeRow(const FeeRow& f, const std::string& letter, Distribution& out) {
    const std::int64_t E = f.ACHITAT;
    std::int64_t SUMA = f.SUMA, REST = f.REST;
    DocumentLine line;
    line.GRUPA = cut(f.GRUPA, 60);
    line.DENUM = f.DOCJUS;
    line.TIP = letter;
    // X is what remains of the payment after the fee's arrears REST.
    const std::int64_t X = E - REST;
    if (E < 0) {
        // Money taken back: as a reduction withdrawn where the row has one.
        if (f.REDUC >= 1)
            line.REDUCERE = -E;
        else
            line.CURENT = E;
        // A refund raises the arrears by its magnitude.
        REST -= E;
    } else if (X >= 0) {
        // Paying at least the arrears clears them: REST 50, SUMA 100 and E 70 give RESTANTA 50 and
        // CURENT 20, leaving SUMA 80.
        line.RESTANTA = REST;
        REST = 0;
        if (X > 0) {
            // The rest pays the current amount.
            if (X >= SUMA) {
                line.CURENT = SUMA;
                SUMA = 0;
            } else {
                line.CURENT = X;
                SUMA -= X;
            }
        }
    } else {
        // Short of the arrears, the whole amount pays part of them: E 30 on REST 50 leaves REST
        // 20.
        line.RESTANTA = E;
        REST -= E;
    }
    out.lines.push_back(line);
    out.FTaxe.push_back({f.IDDAT, SUMA, REST});
}

void postDebitRow(const DebitRow& d, const std::string& letter, Distribution& out) {
    const std::int64_t E = d.ACHITAT;
    std::int64_t SUMAC = d.SUMAC;
    DocumentLine line;
    line.GRUPA = cut(d.GRUPA, 60);
    line.DENUM = d.DOCJUS;
    line.TIP = letter;
    // X is what remains after the debit's amount and its increase.
    const std::int64_t X = E - SUMAC - d.MAJOR;
    if (E < 0) {
        line.CURENT = E;
        line.MAJOR = 0;
        SUMAC -= E;
    } else if (X >= 0) {
        // Paying at least both clears the increase, sends the rest to CURENT and leaves SUMAC
        // negative by the overpayment: SUMAC 100, MAJOR 10 and E 130 give CURENT 120 and SUMAC
        // -20.
        line.MAJOR = d.MAJOR;
        line.CURENT = E - d.MAJOR;
        SUMAC = -X;
    } else {
        // A short payment splits in proportion: E 55 on SUMAC 100 and MAJOR 10 is a ratio of one
        // half, giving about CURENT 50, MAJOR 5 and SUMAC 50.
        const std::int64_t r = ratio4(E, SUMAC + d.MAJOR);
        line.CURENT = applyRatio(r, SUMAC);
        line.MAJOR = E - line.CURENT;
        SUMAC -= line.CURENT;
    }
    out.lines.push_back(line);
    out.FDebit.push_back({d.IDDEB, SUMAC});
}

}  // namespace

Distribution distributePayment(const HouseholdAccount& account) {
    Distribution out;
    // The kind is decided first, so nothing typed or an unbalanced note throws before any row is
    // distributed; every line takes this kind's letter.
    out.kind = documentKind(account);
    const std::string letter(kindLetter(out.kind));
    const bool M = account.postingNoIncrease();
    // Every tax row is posted even with nothing typed, since money on account can settle it; fee
    // and debit rows are posted only with a non-zero amount.
    for (const auto& t : account.taxes)
        postTaxRow(t, account.date(), M, account.rules().year, letter, out);
    for (const auto& f : account.fees)
        if (f.ACHITAT != 0) postFeeRow(f, letter, out);
    for (const auto& d : account.debits)
        if (d.ACHITAT != 0) postDebitRow(d, letter, out);
    return out;
}

std::vector<DocumentLine> groupLines(const std::vector<DocumentLine>& lines,
                                     const GroupingContext& context) {
    // The map orders groups by DENUM, then GRUPA, then letter, which is the order of the returned
    // lines; tax lines have an empty DENUM and sort before any named line.
    std::map<std::tuple<std::string, std::string, std::string>, DocumentLine> groups;
    for (const auto& l : lines) {
        auto [it, fresh] = groups.try_emplace({l.DENUM, l.GRUPA, l.TIP});
        auto& g = it->second;
        if (fresh) {
            g.GRUPA = l.GRUPA;
            g.DENUM = l.DENUM;
            g.TIP = l.TIP;
        }
        g.RESTANTA += l.RESTANTA;
        g.MAJOREST += l.MAJOREST;
        g.DEPOZIT += l.DEPOZIT;
        g.CURENT += l.CURENT;
        g.MAJOR += l.MAJOR;
        g.REDUCERE += l.REDUCERE;
    }
    std::vector<DocumentLine> out;
    for (auto& [key, g] : groups) {
        // Only receipt lines get the cashier's series and number; any letter other than C or N is
        // labelled "O.P.".
        if (g.TIP == "C") {
            g.DOCJUS = "CHITANTA";
            g.SERIA = context.SERIA;
            g.NR = context.CHIT;
        } else if (g.TIP == "N") {
            g.DOCJUS = "N.C.";
        } else {
            g.DOCJUS = "O.P.";
        }
        // Without a lookup the code stays empty, which checkConfirmation would later refuse.
        g.CODCLAS = context.codeOf ? context.codeOf(g.GRUPA) : std::string();
        // TOTAL is derived from the summed parts, and changeLineSplit later holds the line to it.
        g.TOTAL = g.sumOfParts();
        out.push_back(std::move(g));
    }
    return out;
}

Posting postPayment(db::Database& db, db::CounterFile& counters, const HouseholdAccount& account,
                    const std::string& user) {
    auto distribution = distributePayment(account);
    GroupingContext context;
    context.SERIA = counters.get(user, "SERIA").value_or("");
    // The receipt number is only peeked here; the counter moves when commitPosting takes CHIT.
    context.CHIT = leiFromValue(db::Value(counters.peek(user, "CHIT")));
    const bool natural = account.household().type == reg::kPersonNatural;
    // The lookup captures db and natural by reference and is called only inside groupLines below,
    // while both still exist.
    context.codeOf = [&](const std::string& group) {
        return cash::classificationCode(db, group, natural);
    };
    Posting p;
    p.kind = distribution.kind;
    p.noIncrease = account.postingNoIncrease();
    p.lines = groupLines(distribution.lines, context);
    p.FinalTmp = std::move(distribution.FinalTmp);
    p.FTaxe = std::move(distribution.FTaxe);
    p.FDebit = std::move(distribution.FDebit);
    p.entered = account.totalEntered();
    return p;
}

bool lineDetailsAvailable(const HouseholdAccount& account, std::string_view group) {
    // Only tax groups have a details window; fee and debit groups never match.
    return std::any_of(account.taxes.begin(), account.taxes.end(),
                       [&](const TaxRow& t) { return t.GRUPA == group; });
}

void changeLineSplit(Posting& posting, std::string_view group, const LineSplit& split) {
    // Only the first line with that group changes, even if the group appears under several DENUM
    // or letter keys.
    auto it = std::find_if(posting.lines.begin(), posting.lines.end(),
                           [&](const DocumentLine& l) { return l.GRUPA == group; });
    if (it == posting.lines.end())
        throw std::out_of_range("no line of group " + std::string(group));
    DocumentLine changed = *it;
    changed.RESTANTA = split.RESTANTA;
    changed.MAJOREST = split.MAJOREST;
    changed.DEPOZIT = split.DEPOZIT;
    changed.CURENT = split.CURENT;
    changed.MAJOR = split.MAJOR;
    changed.REDUCERE = split.REDUCERE;
    const std::int64_t sum = changed.sumOfParts();
    // The new parts must add up to the line's existing TOTAL, which is kept: with TOTAL 150 and
    // parts summing to 140 the refusal names both amounts and the line stays as it was.
    if (sum != it->TOTAL)
        throw Refusal(app::RefusalKind::Error, std::string(kLineDetailsTitle),
                      "Suma totala incasata trebuie sa fie " + std::to_string(it->TOTAL) + "!" +
                          std::string(app::kLineBreak) + "Acum aveti suma " + std::to_string(sum) +
                          ". Mai studiati problema...",
                      "");
    *it = changed;
}

}  // namespace rarove::collect
