/* The yardstick of the console program's speed: the same algorithm written
 * plainly in C, as the first version of such a program would be.  stdio's
 * scanf and printf for the dialogue and the tables (fopen, fprintf "%.6f",
 * fclose: written in place, not synced), the same formulas in the same
 * order, the same restart generator and the same stability check (closed
 * form for convex phases, a bracketed bisection on the other convex branch
 * otherwise), so that it computes the same answers.  Not installed, and
 * not a program to use: `make bench` times binary-alloy against it.
 *
 * Built with YARDSTICK_DURABLE (the executable yardstick-durable), each
 * table is replaced as binary-alloy replaces it: written beside under a
 * temporary name, synced to disk (fflush, fsync) and renamed over the old
 * one, each table in turn, as the plain way to do it.
 *
 * It reads the answers binary-alloy reads (menu 1 the sample set, 2 ten
 * typed numbers with the temperature coefficients' signs reversed, 3
 * Input_Values.txt; then 1 and a temperature, or 2 and a range) and writes
 * G_Curve.txt, Line(SingleT).txt or Line(MultiT).txt. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define R 8.3145
#define MAX_STEPS 10000
#define TOLERANCE 1e-7

struct ref { double g0, g1; };
static double L[2];
static struct ref GA[2], GB[2];
static unsigned int random_state = 1;

static int draw(void) {
  random_state = random_state * 214013u + 2531011u;
  return (int)((random_state >> 16) & 0x7FFFu);
}

static double energy(int p, double x, double t) {
  double ga = GA[p].g0 + GA[p].g1 * t, gb = GB[p].g0 + GB[p].g1 * t;
  return (1.0 - x) * ga + x * gb + L[p] * (1.0 - x) * x + R * t * (x * log(x) + (1.0 - x) * log(1.0 - x));
}
static double slope(int p, double x, double t) {
  double ga = GA[p].g0 + GA[p].g1 * t, gb = GB[p].g0 + GB[p].g1 * t;
  return gb - ga + L[p] * (1.0 - 2.0 * x) + R * t * log(x / (1.0 - x));
}
static double curvature(int p, double x, double t) { return -2.0 * L[p] + R * t / ((1.0 - x) * x); }

/* Gauss-Jordan with row scaling, in the order the program's inversion takes. */
static void invert(double m[2][2], double k[2][2]) {
  k[0][0] = 1.0; k[0][1] = 0.0; k[1][0] = 0.0; k[1][1] = 1.0;
  for (int i = 0; i < 2; ++i) {
    double pivot = m[i][0];
    if (!(fabs(pivot) > fabs(m[i][1]))) pivot = m[i][1];
    for (int j = 0; j < 2; ++j) { m[i][j] = m[i][j] / pivot; k[i][j] = k[i][j] / pivot; }
  }
  if (m[0][0] < m[1][0] || isnan(m[0][0]) || isnan(m[1][0])) {
    for (int j = 0; j < 2; ++j) {
      double a = m[0][j]; m[0][j] = m[1][j]; m[1][j] = a;
      a = k[0][j]; k[0][j] = k[1][j]; k[1][j] = a;
    }
  }
  if (m[0][0] == 0.0 || isnan(m[0][0])) {
    for (int j = 0; j < 2; ++j) {
      double a = m[0][j]; m[0][j] = m[1][j]; m[1][j] = a;
      a = k[0][j]; k[0][j] = k[1][j]; k[1][j] = a;
    }
  } else if (!(m[1][0] == 0.0 || isnan(m[1][0]))) {
    double f = m[0][0] / m[1][0];
    for (int j = 0; j < 2; ++j) { m[1][j] = m[0][j] - f * m[1][j]; k[1][j] = k[0][j] - f * k[1][j]; }
  }
  if (!(m[0][1] == 0.0 || isnan(m[0][1]))) {
    double f = m[1][1] / m[0][1];
    for (int j = 0; j < 2; ++j) { m[0][j] = m[1][j] - f * m[0][j]; k[0][j] = k[1][j] - f * k[0][j]; }
  }
  for (int i = 0; i < 2; ++i) {
    double s = 1.0 / m[i][i];
    for (int j = 0; j < 2; ++j) { m[i][j] = m[i][j] * s; k[i][j] = k[i][j] * s; }
  }
}

/* Returns the step count: the pass that passed plus one, MAX_STEPS + 1 when none did. */
static int solve(double t, double *x1_out, double *x2_out) {
  double x1 = 0.243, x2 = 0.886;
  for (int pass = 0; pass < MAX_STEPS; ++pass) {
    double ga = energy(0, x1, t), dga = slope(0, x1, t), d2ga = curvature(0, x1, t);
    double gb = energy(1, x2, t), dgb = slope(1, x2, t), d2gb = curvature(1, x2, t);
    double f0 = dga - dgb;
    double f1 = ((gb - ga) - x2 * dgb) + x1 * dga;
    if (fabs(f0) < TOLERANCE && fabs(f1) < TOLERANCE) {
      *x1_out = x1; *x2_out = x2;
      return pass + 1;
    }
    double j[2][2] = {{d2ga, -d2gb}, {x1 * d2ga, -x2 * d2gb}}, k[2][2];
    invert(j, k);
    double n1 = x1 - (k[0][0] * f0 + k[0][1] * f1);
    double n2 = x2 - (k[1][0] * f0 + k[1][1] * f1);
    x1 = n1; x2 = n2;
    if (!(x1 > 0.0 && x1 < 1.0)) x1 = (double)(draw() % 99999 + 1) / 100000.0;
    if (!(x2 > 0.0 && x2 < 1.0)) x2 = (double)(draw() % 99999 + 1) / 100000.0;
  }
  *x1_out = x1; *x2_out = x2;
  return MAX_STEPS + 1;
}

/* ---- The stability check of a solved tangent ---------------------------- */

static double composition_of(double u) { return u < 0.0 ? exp(u) / (1.0 + exp(u)) : 1.0 / (1.0 + exp(-u)); }

/* 1: root found (x), 0: none, -1: undecided. */
static int root_on_piece(int p, double t, double a, double lo, double hi, double *x) {
  int outer_lo = isinf(lo), outer_hi = isinf(hi);
  if (lo == hi) return 0;
  if (outer_lo) lo = fmin(-1.0, hi - 1.0);
  if (outer_hi) hi = fmax(1.0, lo + 1.0);
  if (!outer_lo) { double e = slope(p, composition_of(lo), t) - a; if (isnan(e)) return -1; if (e > 0.0) return 0; }
  if (!outer_hi) { double e = slope(p, composition_of(hi), t) - a; if (isnan(e)) return -1; if (e < 0.0) return 0; }
  for (int i = 0; i < 16 && slope(p, composition_of(lo), t) - a > 0.0 && lo > -700.0; ++i) lo = fmax(-700.0, lo * 2.0 - 1.0);
  for (int i = 0; i < 16 && slope(p, composition_of(hi), t) - a < 0.0 && hi < 700.0; ++i) hi = fmin(700.0, hi * 2.0 + 1.0);
  double el = slope(p, composition_of(lo), t) - a, eh = slope(p, composition_of(hi), t) - a;
  if (isnan(el) || isnan(eh)) return -1;
  if (el > 0.0) return lo <= -700.0 ? 0 : -1;
  if (eh < 0.0) return hi >= 700.0 ? 0 : -1;
  for (int i = 0; i < 200 && hi - lo > 1e-13 * (1.0 + fabs(lo)); ++i) {
    double mid = 0.5 * (lo + hi);
    if (slope(p, composition_of(mid), t) - a < 0.0) lo = mid; else hi = mid;
  }
  *x = composition_of(0.5 * (lo + hi));
  return *x > 0.0 && *x < 1.0;
}

/* 0 stable, 1 not stable, 2 undecided; *why tells which. */
static int check(double t, double x1, double x2, char *why, size_t size) {
  if (fabs(x1 - x2) <= 1e-9) { snprintf(why, size, "the touching points X1 and X2 coincide at %.6f: the two phases are identical there", x1); return 1; }
  if (!(curvature(0, x1, t) > 0.0)) { snprintf(why, size, "alpha's touching point X1 = %.6f lies inside its spinodal", x1); return 1; }
  if (!(curvature(1, x2, t) > 0.0)) { snprintf(why, size, "beta's touching point X2 = %.6f lies inside its spinodal", x2); return 1; }
  if (!(t > 0.0)) return 0;
  double rt = R * t;
  int convex[2] = {L[0] <= 2.0 * rt, L[1] <= 2.0 * rt};
  double a = slope(0, x1, t), b = energy(0, x1, t) - x1 * a;
  double sum = fabs(a) + fabs(b) + fabs(rt);
  for (int p = 0; p < 2; ++p) sum += fabs(GA[p].g0 + GA[p].g1 * t) + fabs(GB[p].g0 + GB[p].g1 * t) + fabs(L[p]);
  double tolerance = 1e-6 + 1e-12 * sum;
  double s2 = slope(1, x2, t), c2 = energy(1, x2, t) - x2 * s2;
  int touches_beta = fmax(b - c2, (a - s2) + (b - c2)) <= tolerance;
  if (convex[0] && convex[1] && touches_beta) return 0;
  double worst = 0.0, where = 0.0;
  int worst_phase = -1, undecided = -1;
  double undecided_x = 0.0;
  for (int p = 0; p < 2; ++p) {
    double x = p == 0 ? x1 : x2;
    int touches = p == 0 || touches_beta;
    if (touches && convex[p]) continue;
    int left = !touches || x >= 0.5, right = !touches || x < 0.5;
    double depth = -INFINITY, at = 0.0;
    if (left) { depth = b - (GA[p].g0 + GA[p].g1 * t); at = 0.0; }
    if (right && a + b - (GB[p].g0 + GB[p].g1 * t) > depth) { depth = a + b - (GB[p].g0 + GB[p].g1 * t); at = 1.0; }
    double edge = 0.0;
    if (!convex[p]) { double q = 2.0 * rt / L[p]; edge = 2.0 * log1p(sqrt(1.0 - q)) - log(q); }
    double lo[3] = {-INFINITY, -INFINITY, edge}, hi[3] = {INFINITY, -edge, INFINITY};
    int searched[3] = {convex[p], !convex[p] && left, !convex[p] && right};
    for (int i = 0; i < 3; ++i) {
      if (!searched[i]) continue;
      double root = 0.0;
      int found = root_on_piece(p, t, a, lo[i], hi[i], &root);
      if (found == 1) {
        double below = (a * root + b) - energy(p, root, t);
        if (below > depth) { depth = below; at = root; }
      } else if (found < 0 && undecided < 0) {
        undecided = p;
        undecided_x = composition_of(!isinf(lo[i]) ? lo[i] : !isinf(hi[i]) ? hi[i] : 0.0);
      }
    }
    if (depth > tolerance && depth > worst) { worst = depth; where = at; worst_phase = p; }
  }
  if (worst_phase >= 0) {
    snprintf(why, size, "the tangent lies above %s's curve, by %.3f J/mol near X = %.6f", worst_phase ? "beta" : "alpha", worst, where);
    return 1;
  }
  if (undecided >= 0) {
    snprintf(why, size, "%s's curve could not be searched for a dip below the line from X = %.6f", undecided ? "beta" : "alpha", undecided_x);
    return 2;
  }
  return 0;
}

/* ---- The dialogue and the tables ------------------------------------------ */

/* A table being written: in place, or beside it when durable. */
struct table { FILE *file; const char *name; char temporary[64]; };

static void open_table(struct table *t, const char *name) {
  t->name = name;
#ifdef YARDSTICK_DURABLE
  snprintf(t->temporary, sizeof t->temporary, ".%s.tmp", name);
  t->file = fopen(t->temporary, "w");
#else
  t->file = fopen(name, "w");
#endif
  if (!t->file) { perror("yardstick"); exit(1); }
}

static void close_table(struct table *t) {
#ifdef YARDSTICK_DURABLE
  if (fflush(t->file) != 0 || fsync(fileno(t->file)) != 0 || fclose(t->file) != 0 || rename(t->temporary, t->name) != 0) {
    perror("yardstick");
    exit(1);
  }
#else
  if (fclose(t->file) != 0) { perror("yardstick"); exit(1); }
#endif
}

static void single_temperature(double t) {
  struct table curve_table, line_table;
  open_table(&curve_table, "G_Curve.txt");
  open_table(&line_table, "Line(SingleT).txt");
  FILE *curve = curve_table.file, *line = line_table.file;
  printf("_______________________________________\n           CALCULATION START\n~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
  printf("*Step 1. Print G-X Curve Datas\n");
  fprintf(curve, "X(B)\tG(alpha)\tG(beta)\t(T=%.0fK)\n---------------------------------------------------\n", t);
  for (double x = 0.001; x < 1.0; x = x + 0.001) fprintf(curve, "%.3f\t%.6f\t%.6f\n", x, energy(0, x, t), energy(1, x, t));
  close_table(&curve_table);
  printf(".......................................DONE\n         'G_Curve.txt' Has Been Generated\n\n");
  printf("*Step 2. Solve The Two Equilibrium Compositions\n");
  double x1, x2;
  int steps = solve(t, &x1, &x2);
  if (steps >= MAX_STEPS) {
    printf("CANNOT SOLVE THIS PROBLEM\n\n.......................................DONE\n");
    close_table(&line_table);
    return;
  }
  printf("X1 = %.6f\nX2 = %.6f\nIteration = %d\n\n.......................................DONE\n", x1, x2, steps + 1);
  char why[256];
  int verdict = check(t, x1, x2, why, sizeof why);
  if (verdict) {
    fflush(stdout);
    fprintf(stderr, "yardstick: warning: at %g K %s (%s); binary-alloy-diagram maps the stable diagram\n", t,
            verdict == 2 ? "the check could not decide whether the tangent is a stable equilibrium" : "the tangent is not a stable equilibrium", why);
  }
  double a = slope(0, x1, t), b = energy(0, x1, t) - x1 * slope(0, x1, t);
  printf("*Step 3. Print Equilibrium Line Data\nThe Equilibrium Line : Y = aX + b\na(dG(X(B)) = %.6f\nb(Mu(A)) = %.6f\n", a, b);
  fprintf(line, "X(B)\tY\n---------------------\n");
  for (double x = 0.001; x < 1.0; x = x + 0.001) fprintf(line, "%.3f\t%.6f\n", x, a * x + b);
  close_table(&line_table);
  printf(".......................................DONE\n     'Line(SingleT).txt' Has Been Generated\n\n");
}

static double read_real(const char *prompt) {
  double v;
  printf("%s", prompt);
  fflush(stdout);
  if (scanf("%lf", &v) != 1) { fprintf(stderr, "yardstick: no answer to \"%s\"\n", prompt); exit(1); }
  return v;
}

static void sweep(void) {
  struct table sweep_table;
  open_table(&sweep_table, "Line(MultiT).txt");
  FILE *table = sweep_table.file;
  double from, to, step;
  do from = read_real("                              -> Input The Initial Temperature(K) : "); while (!(from >= 0.0));
  do to = read_real("                              -> Input The Final Temperature(K) : "); while (from >= to);
  do step = read_real("                              -> Input The Size of Increment(K) : "); while (!(to - from > step && step > 0.0));
  printf("\n________________________________________________________\nStart Calculating from %.2fK to %.2fK (dT=%.0fK)...\n\n", from, to, step);
  printf("Temp.(K)\tX1\tX2\tIteration\n------------------------------------------\n");
  fprintf(table, "Temp.(K)\tX1\tX2\tIteration\n------------------------------------------\n");
  long solved = 0, unstable = 0, undecided = 0;
  double first[2] = {0, 0}, last[2] = {0, 0};
  char why[2][256];
  for (double t = from; t <= to; t = t + step) {
    double x1, x2;
    int steps = solve(t, &x1, &x2);
    if (steps >= MAX_STEPS) {
      printf("%.2f\tNO SOLUTION\n", t);
      continue;
    }
    printf("%.2f\t%.6f\t%.6f\t%d\n", t, x1, x2, steps + 1);
    fprintf(table, "%.2f\t%.6f\t%.6f\t%d\n", t, x1, x2, steps + 1);
    ++solved;
    char text[256];
    int verdict = check(t, x1, x2, text, sizeof text);
    if (verdict) {
      long *count = verdict == 2 ? &undecided : &unstable;
      int k = verdict - 1;
      if ((*count)++ == 0) { first[k] = t; snprintf(why[k], sizeof why[k], "%s", text); }
      last[k] = t;
    }
  }
  close_table(&sweep_table);
  fflush(stdout);
  for (int k = 0; k < 2; ++k) {
    long count = k ? undecided : unstable;
    if (count == 0) continue;
    fprintf(stderr, "yardstick: warning: at %ld of %ld solved temperatures %s (the first at %g K: %s; the last at %g K); binary-alloy-diagram maps the stable diagram\n",
            count, solved, k ? "the check could not decide whether the tangent is a stable equilibrium" : "the tangent is not a stable equilibrium", first[k], why[k], last[k]);
  }
}

int main(void) {
  int mode = 0;
  for (int i = 0; i < 7; ++i) printf("***********************************************************\n");
  printf("**********************************\n*              <MODE>            *\n* (1) Sample Mode                *\n"
         "* (2) Manual Mode (Direct Input) *\n* (3) Manual Mode (File Input)   *\n**********************************\n");
  do {
    printf("-> Select mode : ");
    fflush(stdout);
    if (scanf("%d", &mode) != 1) return 1;
  } while (mode < 1 || mode > 3);
  printf("\n\n\n");
  if (mode == 1) {
    L[0] = 900.0; L[1] = 1500.0;
    GA[1].g0 = 10000.0; GA[1].g1 = -12.5; GB[1].g0 = 15000.0; GB[1].g1 = -10.0;
    printf("__________________________\n       SAMPLE MODE\n~~~~~~~~~~~~~~~~~~~~~~~~~~\nGiven Values are Following...\n"
           "-----------------------------\nL(alpha) = 900\nL(beta) = 1500\nRef.G(alpha) of Comp.A = 0\n"
           "Ref.G(alpha) of Comp.B = 0\nRef.G(beta) of Comp.A = 10000-12.5T\nRef.G(beta) of Comp.B = 15000-10T\n\n");
  } else {
    FILE *in = stdin;
    if (mode == 3 && !(in = fopen("Input_Values.txt", "r"))) { perror("yardstick: Input_Values.txt"); return 1; }
    double v[10];
    for (int i = 0; i < 10; ++i) {
      if (mode == 2) { printf("-> value %d : ", i + 1); fflush(stdout); }
      if (fscanf(in, "%lf", &v[i]) != 1) return 1;
    }
    if (mode == 3) fclose(in);
    double sign = mode == 2 ? -1.0 : 1.0;  /* typed: 'G=1000-10T' is typed 1000 10 */
    L[0] = v[0]; L[1] = v[1];
    GA[0].g0 = v[2]; GA[0].g1 = sign * v[3]; GB[0].g0 = v[4]; GB[0].g1 = sign * v[5];
    GA[1].g0 = v[6]; GA[1].g1 = sign * v[7]; GB[1].g0 = v[8]; GB[1].g1 = sign * v[9];
  }
  printf("**********************************\n*         <Secondary MODE>       *\n*  (1) Single-Temperature Calc.  *\n"
         "*  (2) Multi-Temperature Calc.   *\n**********************************\n");
  do {
    printf("                              -> Select mode : ");
    fflush(stdout);
    if (scanf("%d", &mode) != 1) return 1;
  } while (mode < 1 || mode > 2);
  if (mode == 1) {
    double t = read_real("                              -> Input the temperature(K) : ");
    printf("\n\n\n");
    single_temperature(t);
  } else {
    sweep();
  }
  return 0;
}
