// Costs of encrypted workbooks and of statement files: the password key derivation on
// its own (paid once per open, and by a save only of a workbook not opened with the
// password), encryption and decryption of a package of about 5 MB, encryption again under
// the password key of an open, and a 100 000-line statement file read next to Python's csv
// module reading the same file (which splits fields but types nothing).
#include "BenchRounds.h"
#include "Unit_AgileCipher.h"
#include "Unit_CsvReader.h"
#include "Unit_OfficeCrypto.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The figures for scripts/bench: the mean time of one round.
double gKeyDerivationMs = 0, gEncryptMs = 0, gEncryptAgainMs = 0, gDecryptMs = 0, gCsvSeconds = 0,
       gPythonCsvSeconds = 0;
// Set by a benchmark whose result check fails and read by main after the last one, which then
// exits with 1; SkipWithError alone would leave the exit code at 0.
bool gFailed = false;

// Pseudo-random bytes from a fixed seed, so each call gives the same 5 242 880 bytes and runs stay
// comparable. The unsigned product wraps modulo 2^32 by design, and the top byte is taken because
// the low bits of such a generator repeat after short periods. The first step gives x = 87628868,
// so the first byte is 5.
QByteArray Package() {
    QByteArray data(5 * 1024 * 1024, '\0');
    uint32_t x = 12345;
    for (qsizetype i = 0; i < data.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = char(x >> 24);
    }
    return data;
}

void BM_KeyDerivation(benchmark::State& AState) {
    const QByteArray salt(16, 's');
    QByteArray key;
    gKeyDerivationMs = MeanMs(AState, [&] {
        key = agilecipher::IteratedHash(agilecipher::THash::Sha512, salt, "qorvt_K584!", 100000);
    });
    // A SHA-512 digest is 64 bytes long. The key is declared outside the lambda so that the last
    // round's result can be checked here, after the timing; only its length is tested, not its
    // value.
    if (key.size() != 64) {
        gFailed = true;
        AState.SkipWithError("the derived key is not 64 bytes");
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);

void BM_Encrypt5MB(benchmark::State& AState) {
    const QByteArray package = Package();
    QByteArray file;
    gEncryptMs = MeanMs(AState, [&] { file = officecrypto::EncryptPackage(package, "qorvt_K584!"); });
    // The round trip runs after the measured rounds, so the decryption adds nothing to the
    // encryption figure. It tests the file of the last round.
    if (officecrypto::DecryptPackage(file, "qorvt_K584!") != package) {
        gFailed = true;
        AState.SkipWithError("the encrypted package does not decrypt to itself");
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * package.size());
}
BENCHMARK(BM_Encrypt5MB)->Unit(benchmark::kMillisecond);

// A save of a workbook that was opened with the password: its password key is used again,
// so only the data key, its salt and the package are fresh.
void BM_EncryptAgain5MB(benchmark::State& AState) {
    const QByteArray package = Package();
    officecrypto::TPasswordKeyPtr key;
    // Encrypting and decrypting once before the rounds fills the key, as opening the workbook
    // would; neither step is part of the figure.
    officecrypto::DecryptPackage(officecrypto::EncryptPackage(package, "qorvt_K584!"), "qorvt_K584!", &key);
    QByteArray file;
    gEncryptAgainMs =
        MeanMs(AState, [&] { file = officecrypto::EncryptPackage(package, "qorvt_K584!", &key); });
    // A null key means the rounds had none to reuse, so the figure would not stand for a second
    // save. The decryption gets the password alone, which shows that the file does not depend on
    // the key object held here.
    if (!key || officecrypto::DecryptPackage(file, "qorvt_K584!") != package) {
        gFailed = true;
        AState.SkipWithError("the package encrypted again does not decrypt to itself");
    }
    AState.SetBytesProcessed(int64_t(AState.iterations()) * package.size());
}
BENCHMARK(BM_EncryptAgain5MB)->Unit(benchmark::kMillisecond);

void BM_Decrypt5MB(benchmark::State& AState) {
    const QByteArray package = Package();
    const QByteArray file = officecrypto::EncryptPackage(package, "qorvt_K584!");
    QByteArray plain;
    gDecryptMs = MeanMs(AState, [&] { plain = officecrypto::DecryptPackage(file, "qorvt_K584!"); });
    if (plain != package) {
        gFailed = true;
        AState.SkipWithError("the package decrypts otherwise");
    }
    // Throughput counts the encrypted bytes read, whereas the encryption benchmarks count the
    // plain package.
    AState.SetBytesProcessed(int64_t(AState.iterations()) * file.size());
}
BENCHMARK(BM_Decrypt5MB)->Unit(benchmark::kMillisecond);

// A Fortis-style file: ";" separated, Windows-1252, quoted descriptions, decimal comma.
QString WriteStatement(const QTemporaryDir& ADir) {
    const QString path = ADir.filePath("statement.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return path;
    file.write("Rekeningnummer;Naam;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;Bedrag;"
               "Munteenheid;Omschrijving;Detail van de omzet\r\n");
    // For i = 1234 the line holds 2024-01234, the date 3/11/2024 twice and the amount 65.234,34.
    // Days stay within 1 to 28, so they exist in every month. The quoted fields contain a
    // separator and doubled quotes, which a plain split on ";" would get wrong. toLatin1 writes
    // the é as one byte, the same one as in Windows-1252.
    for (int i = 1; i <= 100000; ++i)
        file.write(QStringLiteral(
                       "BE68 5390 0754 7034;VME R\u00E9sidence;BE71 0961 2345 6769;2024-%1;%2/%3/2024;"
                       "%2/%3/2024;%4.%5,%6;EUR;\"Overschrijving; huur %1\";\"Mededeling \"\"%1\"\"\"\r\n")
                       .arg(i, 5, 10, QLatin1Char('0'))
                       .arg(1 + i % 28)
                       .arg(1 + i % 12)
                       .arg(i % 90 + 1)
                       .arg(i % 1000, 3, 10, QLatin1Char('0'))
                       .arg(i % 100, 2, 10, QLatin1Char('0'))
                       .toLatin1());
    return path;
}

// The script times itself and prints its best of three reads in seconds, so the start of the
// interpreter is left out. A result of 0 means there is no figure, and callers must test for it
// before dividing.
double PythonCsvSeconds(const QString& APath) {
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import csv,time,sys\n"
                                      "best=1e9\n"
                                      "for _ in range(3):\n"
                                      "  t=time.perf_counter()\n"
                                      "  with open(sys.argv[1],encoding='cp1252',newline='') as f:\n"
                                      "    rows=list(csv.reader(f,delimiter=';'))\n"
                                      "  best=min(best,time.perf_counter()-t)\n"
                                      "print(best)\n",
                                      APath});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

void BM_ReadCsv100000Lines(benchmark::State& AState) {
    // The folder is deleted with this object, so it has to live until Python has read the file
    // too.
    QTemporaryDir dir;
    const QString path = WriteStatement(dir);
    // Starts above any real time so that the first round replaces it. The minimum is kept, not the
    // mean, to match what the Python script reports.
    double best = 1e9;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const TCsvSheet sheet = ReadCsvFile(path);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        // The 100 000 statement lines plus the header. The check comes after the timer was read,
        // and the break is needed because SkipWithError does not leave the loop by itself.
        if (sheet.Rows.size() != 100001) {
            gFailed = true;
            AState.SkipWithError("not every line of the statement was read");
            break;
        }
    }
    const double python = PythonCsvSeconds(path);
    AState.counters["python_csv_s"] = python;
    AState.counters["ours_s"] = best;
    // Below 1 means this reader was faster than Python; 0 means Python gave no time.
    AState.counters["ours_over_python"] = python > 0 ? best / python : 0;
    std::printf("100 000-line statement: ours %.3f s (typed), Python csv %.3f s (untyped), ratio %.2f\n",
                best, python, python > 0 ? best / python : 0.0);
    gCsvSeconds = best;
    gPythonCsvSeconds = python;
}
// Three rounds, as many as the Python script makes, so both minimums come from equally many tries.
BENCHMARK(BM_ReadCsv100000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark that did not run, for instance because a filter on the command line left it out,
    // still prints its figure, as 0.
    std::printf("FIGURE excel_crypto_key_derivation %.1f ms\n", gKeyDerivationMs);
    std::printf("FIGURE excel_crypto_encrypt_5mb %.1f ms\n", gEncryptMs);
    std::printf("FIGURE excel_crypto_encrypt_again_5mb %.1f ms\n", gEncryptAgainMs);
    std::printf("FIGURE excel_crypto_decrypt_5mb %.1f ms\n", gDecryptMs);
    std::printf("FIGURE excel_crypto_csv_100000_lines %.3f s\n", gCsvSeconds);
    // Without a Python time both lines are left out, which also avoids a division by zero.
    if (gPythonCsvSeconds > 0) {
        std::printf("FIGURE excel_crypto_python_csv_100000_lines %.3f s\n", gPythonCsvSeconds);
        std::printf("FIGURE excel_crypto_csv_over_python %.2f x\n", gCsvSeconds / gPythonCsvSeconds);
    }
    if (gFailed) {
        std::fprintf(stderr, "a result check failed\n");
        return 1;
    }
    return 0;
}
