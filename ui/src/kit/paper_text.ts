// What a typed text becomes on paper, by the program's one rule for printed
// documents (the PDFs follow it in the core): the characters of the base
// fonts' code page stay; every other one is written in a plain form that
// keeps its meaning ("β-HCG" → "beta-HCG", "10⁹" → "10^9", "≠" → "diferente
// de", "⅓" → "1/3", "SpO₂" → "SpO2"); what has no plain form (emoji) is left
// out without leaving a blank, an empty pair of brackets, a dash or a bullet
// behind. The page has no transliteration, so a letter of another script
// with no plain form ("Иван") stays as typed, drawn by the page's own font,
// and so does Greek text ("Νίκος"), which the core spells in Latin letters:
// by the same rule, Greek letters keep their names only outside Greek text
// (a run of three Greek letters or more, and in a text that holds one,
// shorter runs standing apart). A fraction stands apart from a digit: "1⅓"
// prints "1 1/3".

// The code page's characters from 0x80 to 0x9F.
const FAIXA_80 = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";

function daPagina(c: string): boolean {
  const p = c.codePointAt(0) ?? 0;
  return (p >= 0x20 && p <= 0x7e) || (p >= 0xa0 && p <= 0xff) || FAIXA_80.includes(c);
}

// [character, form, a word of its own]
const FORMAS: [string, string, boolean?][] = [
  ["Ł", "L"], ["ł", "l"], ["Đ", "D"], ["đ", "d"], ["Ħ", "H"], ["ħ", "h"], ["ı", "i"], ["Ŀ", "L"], ["ŀ", "l"],
  ["Ŧ", "T"], ["ŧ", "t"], ["Ŋ", "N"], ["ŋ", "n"], ["ĸ", "k"], ["ẞ", "ß"], ["Ɗ", "D"], ["ɗ", "d"], ["Ƙ", "K"],
  ["ƙ", "k"], ["Ɲ", "N"], ["ɲ", "n"], ["Ƴ", "Y"], ["ƴ", "y"], ["Ə", "E"], ["ə", "e"],
  ["α", "alfa"], ["β", "beta"], ["γ", "gama"], ["δ", "delta"], ["ε", "épsilon"], ["ζ", "zeta"], ["η", "eta"],
  ["θ", "teta"], ["ι", "iota"], ["κ", "kappa"], ["λ", "lambda"], ["μ", "µ"], ["ν", "ni"], ["ξ", "csi"],
  ["ο", "ômicron"], ["π", "pi"], ["ρ", "rô"], ["ς", "sigma"], ["σ", "sigma"], ["τ", "tau"], ["υ", "ípsilon"],
  ["φ", "fi"], ["χ", "qui"], ["ψ", "psi"], ["ω", "ômega"], ["ϐ", "beta"], ["ϑ", "teta"], ["ϕ", "fi"], ["ϖ", "pi"],
  ["ϰ", "kappa"], ["ϱ", "rô"], ["ϵ", "épsilon"],
  ["Α", "Alfa"], ["Β", "Beta"], ["Γ", "Gama"], ["Δ", "Delta"], ["Ε", "Épsilon"], ["Ζ", "Zeta"], ["Η", "Eta"],
  ["Θ", "Teta"], ["Ι", "Iota"], ["Κ", "Kappa"], ["Λ", "Lambda"], ["Μ", "Mi"], ["Ν", "Ni"], ["Ξ", "Csi"],
  ["Ο", "Ômicron"], ["Π", "Pi"], ["Ρ", "Rô"], ["Σ", "Sigma"], ["Τ", "Tau"], ["Υ", "Ípsilon"], ["Φ", "Fi"],
  ["Χ", "Qui"], ["Ψ", "Psi"], ["Ω", "Ômega"], ["∆", "Delta"],
  ["≠", "diferente de", true], ["≮", "não menor que", true], ["≯", "não maior que", true],
  ["≰", "não menor ou igual a", true], ["≱", "não maior ou igual a", true], ["≢", "não idêntico a", true],
  ["≡", "idêntico a", true], ["≉", "não aproximadamente igual a", true], ["∉", "não pertence a", true],
  ["∈", "pertence a", true], ["≥", ">="], ["≤", "<="], ["⩾", ">="], ["⩽", "<="], ["≧", ">="], ["≦", "<="],
  ["≫", ">>"], ["≪", "<<"], ["≈", "~"], ["≃", "~"], ["≅", "~"], ["∼", "~"], ["∓", "-/+"],
  ["√", "raiz de", true], ["∞", "infinito", true], ["∝", "proporcional a", true], ["∴", "portanto", true],
  ["∵", "porque", true], ["∑", "soma", true], ["∅", "Ø"],
  ["\u2044", "/"], ["\u2215", "/"], ["\u2217", "*"], ["\u22C5", "·"], ["\u2219", "·"], ["\u2212", "-"],
  ["\u2010", "-"], ["\u2011", "-"], ["\u2012", "-"], ["\u2043", "-"], ["\u2015", "—"], ["\u201B", "'"],
  ["\u201F", '"'], ["\u2032", "'"], ["\u2033", '"'], ["\u2034", "'''"], ["→", "->"], ["←", "<-"], ["↔", "<->"],
  ["⇒", "=>"], ["⇔", "<=>"], ["↑", "aumento", true], ["↓", "redução", true], ["⬆", "aumento", true],
  ["⬇", "redução", true], ["◦", "•"], ["‣", "•"], ["▪", "•"], ["●", "•"], ["■", "•"],
  ["✓", "ok", true], ["✔", "ok", true], ["☑", "ok", true], ["✅", "ok", true], ["✗", "não", true],
  ["✘", "não", true], ["☒", "não", true], ["❌", "não", true], ["♀", "feminino", true], ["♂", "masculino", true],
];
const TABELA = new Map(FORMAS.map(([de, para, palavra]) => [de, { texto: para, palavra: palavra === true }]));

// Where a character stood that reaches the paper as nothing.
const PERDIDO = "\uFFFF";

const branco = (c: string) => c !== PERDIDO && /^\p{White_Space}$/u.test(c);
const letraOuDigito = (c: string) => c !== PERDIDO && /^[\p{Alphabetic}\p{N}]$/u.test(c);
const marcaOuInvisivel = (c: string) => /^[\p{M}\p{Cc}\p{Cf}]$/u.test(c);

interface Forma {
  texto: string;
  palavra: boolean;
}

// The value of a decimal digit of any script: its place in its run of ten.
function valorDoAlgarismo(c: string): number | null {
  if (!/^\p{Nd}$/u.test(c)) return null;
  const p = c.codePointAt(0) ?? 0;
  let v = 0;
  while (v < 9 && /^\p{Nd}$/u.test(String.fromCodePoint(p - v - 1))) v++;
  return v;
}

// The form from the table, the digit's value or the compatibility
// decomposition (each part in its own form, accents dropped; a part struck
// through reads "não" before it). Empty when there is none.
function formaDe(c: string): Forma {
  if (daPagina(c)) return { texto: c, palavra: false };
  const t = TABELA.get(c);
  if (t) return t;
  const partes = [...c.normalize("NFKD")];
  if (partes.length === 1 && partes[0] === c) {
    const v = valorDoAlgarismo(c);
    return { texto: v === null ? "" : String(v), palavra: false };
  }
  let texto = "";
  let palavra = false;
  let negada = false;
  for (const p of partes) {
    if (p === "\u0338" || p === "\u20D2") {
      negada = true;
      continue;
    }
    if (marcaOuInvisivel(p)) continue;
    const f = formaDe(p);
    texto += f.texto;
    palavra ||= f.palavra;
  }
  if (negada && texto !== "") return { texto: `não ${texto}`, palavra: true };
  return { texto, palavra };
}

// A superscript digit, sign or letter ("⁹", "⁻", "ⁿ", also "²").
const expoente = (c: string) =>
  /^[\u00AA\u00B2\u00B3\u00B9\u00BA\u02B0-\u02B8\u02E0-\u02E4\u1D2C-\u1D6A\u1D9B-\u1DBF\u2070-\u207F]$/u.test(c) &&
  [...c.normalize("NFKD")].length === 1;

const letraGrega = (c: string) => c !== PERDIDO && /^\p{Script=Greek}$/u.test(c) && /^\p{L}$/u.test(c);

// Which characters belong to Greek text: runs of three Greek letters or
// more, and, in a text that holds one, shorter runs standing apart from
// Latin letters, digits, hyphens and slashes. Other Greek letters keep their
// names ("β-HCG", "TCR αβ").
function textoGrego(c: string[]): boolean[] {
  const trechos: [number, number][] = [];
  let haPalavra = false;
  for (let i = 0; i < c.length; ) {
    if (!letraGrega(c[i])) {
      i++;
      continue;
    }
    let fim = i;
    while (fim < c.length && letraGrega(c[fim])) fim++;
    trechos.push([i, fim]);
    haPalavra ||= fim - i >= 3;
    i = fim;
  }
  const solto = (v: string) => branco(v) || (!letraOuDigito(v) && !["-", "/", "\u2010", "\u2011"].includes(v));
  const r = c.map(() => false);
  for (const [de, ate] of trechos) {
    const apartado = (de === 0 || solto(c[de - 1])) && (ate === c.length || solto(c[ate]));
    if (ate - de >= 3 || (haPalavra && apartado)) for (let k = de; k < ate; k++) r[k] = true;
  }
  return r;
}

// A vulgar fraction ("⅓"): its compatibility form holds the fraction slash.
const fracao = (c: string) => c !== "\u2044" && c.normalize("NFKD").includes("\u2044");

function converter(caracteres: string[]): { texto: string[]; mudou: boolean; perdeu: boolean } {
  const grego = textoGrego(caracteres);
  const r: string[] = [];
  let mudou = false;
  let perdeu = false;
  let espacoDepois = false;
  const por = (x: string) => {
    if (espacoDepois && letraOuDigito(x)) r.push(" ");
    espacoDepois = false;
    r.push(x);
  };
  const porForma = (f: Forma) => {
    if (f.palavra && r.length > 0 && letraOuDigito(r[r.length - 1])) r.push(" ");
    for (const x of f.texto) por(x);
    espacoDepois = f.palavra;
  };
  for (let i = 0; i < caracteres.length; ) {
    const x = caracteres[i];
    if (branco(x)) {
      por(x);
      i++;
      continue;
    }
    if (expoente(x)) {
      let fim = i;
      let fora = false;
      let algarismo = false;
      for (; fim < caracteres.length && expoente(caracteres[fim]); fim++) {
        fora ||= !daPagina(caracteres[fim]);
        algarismo ||= /^\d$/.test(caracteres[fim].normalize("NFKD"));
      }
      if (fora) {
        mudou = true;
        if (algarismo) por("^");
      }
      for (; i < fim; i++) {
        if (!fora) por(caracteres[i]);
        else for (const p of formaDe(caracteres[i].normalize("NFKD")).texto) por(p);
      }
      continue;
    }
    i++;
    // Greek text is drawn by the page's font as typed.
    if (daPagina(x) || grego[i - 1]) {
      por(x);
      continue;
    }
    mudou = true;
    if (marcaOuInvisivel(x)) {
      por(PERDIDO);
      perdeu = true;
      continue;
    }
    const f = formaDe(x);
    if (f.texto !== "" && fracao(x)) {
      if (r.length > 0 && /^\d$/.test(r[r.length - 1])) r.push(" ");
      porForma(f);
      if (i < caracteres.length && /^\p{Nd}$/u.test(caracteres[i])) r.push(" ");
    } else if (f.texto !== "") porForma(f);
    else if (letraOuDigito(x)) por(x);
    else {
      por(PERDIDO);
      perdeu = true;
    }
  }
  return { texto: r, mudou, perdeu };
}

const soSinais = (p: string[]) => !p.some(letraOuDigito);
const aspaReta = (c: string) => c === '"' || c === "'";
const abre = (c: string) => aspaReta(c) || /^[\p{Ps}\p{Pi}]$/u.test(c);
const fecha = (c: string) => aspaReta(c) || /^[\p{Pe}\p{Pf}]$/u.test(c);
const marcador = (c: string) => ["•", "·", "*", "§", "¶", "#"].includes(c);
const terminaEmPontuacao = (p: string[]) => p.length > 0 && /^\p{Po}$/u.test(p[p.length - 1]);

interface Palavra {
  espacoAntes: string;
  texto: string[];
  perdeuAntes: boolean;
  perdeuDepois: boolean;
  perdeu: boolean;
}

function palavraDe(espacoAntes: string, w: string[]): Palavra {
  if (w.includes(PERDIDO))
    for (let mudou = true; mudou; ) {
      mudou = false;
      for (let a = 0; a < w.length; a++) {
        if (w[a] === PERDIDO || !abre(w[a])) continue;
        let k = a + 1;
        while (k < w.length && w[k] === PERDIDO) k++;
        if (k > a + 1 && k < w.length && fecha(w[k])) {
          w[a] = PERDIDO;
          w[k] = PERDIDO;
          mudou = true;
        }
      }
    }
  const p: Palavra = { espacoAntes, texto: [], perdeuAntes: false, perdeuDepois: false, perdeu: false };
  for (const c of w) {
    if (c !== PERDIDO) {
      p.texto.push(c);
      continue;
    }
    p.perdeu = true;
    if (p.texto.length === 0) p.perdeuAntes = true;
    else p.perdeuDepois = true;
  }
  return p;
}

// What a sign-only piece left beside a gap does: an opening sign goes with
// the word after it, a closing one with the word before it, a bullet needs a
// word after it, a dash or slash a word on each side; any other sign ("×",
// "±", "=", "°") means something by itself and stays as typed.
type Papel = "abre" | "fecha" | "marca" | "separa" | "fica";

function papelDoSinal(p: Palavra): Papel {
  const c = p.texto[0];
  if (/^[\p{Ps}\p{Pi}]$/u.test(c) || (aspaReta(c) && p.perdeuDepois && !p.perdeuAntes)) return "abre";
  if (marcador(c)) return "marca";
  if (["/", "\\", "&", "@", "|"].includes(c) || /^[\p{Pd}\p{Pc}]$/u.test(c)) return "separa";
  if (aspaReta(c) || /^[\p{Pe}\p{Pf}\p{Po}]$/u.test(c)) return "fecha";
  return "fica";
}

// A bracket or quote standing apart, the words up to its closing one all
// left out: the pair goes with them ("dor ( 😀 ) forte" → "dor forte").
function tirarParesVaziosEntrePalavras(palavras: Palavra[]) {
  const n = palavras.length;
  for (let k = 0; k < n; k++) {
    const a = palavras[k];
    if (a.texto.length !== 1 || !abre(a.texto[0])) continue;
    let j = k + 1;
    while (j < n && palavras[j].texto.length === 0) j++;
    if (j === n || !fecha(palavras[j].texto[0])) continue;
    const b = palavras[j];
    if (j === k + 1 && !a.perdeuDepois && !b.perdeuAntes) continue;
    a.texto = [];
    a.perdeu = true;
    b.texto = b.texto.slice(1);
    b.perdeu = true;
    b.perdeuAntes = true;
    k = j;
  }
}

function semOsPerdidos(c: string[]): string {
  const palavras: Palavra[] = [];
  let espaco = "";
  let atual: string[] = [];
  for (const x of c) {
    if (branco(x)) {
      if (atual.length > 0) {
        palavras.push(palavraDe(espaco, atual));
        espaco = "";
        atual = [];
      }
      espaco += x;
    } else atual.push(x);
  }
  if (atual.length > 0) {
    palavras.push(palavraDe(espaco, atual));
    espaco = "";
  }
  tirarParesVaziosEntrePalavras(palavras);
  const n = palavras.length;
  const noVao = palavras.map((p) => p.perdeu);
  palavras.forEach((p, k) => {
    if (p.texto.length > 0) return;
    if (k > 0) noVao[k - 1] = true;
    if (k + 1 < n) noVao[k + 1] = true;
  });
  const palavraASeguir = (k: number) => {
    for (let j = k + 1; j < n; j++) if (palavras[j].texto.length > 0) return !soSinais(palavras[j].texto);
    return false;
  };
  let saida = "";
  let ultima: string[] = [];
  let abertura: string[] = [];
  let escrita = false;
  let ultimaEPalavra = false;
  for (let k = 0; k < n; k++) {
    const p = palavras[k];
    if (p.texto.length === 0) continue;
    if (noVao[k] && soSinais(p.texto)) {
      const papel = papelDoSinal(p);
      if (papel === "abre") {
        abertura = [...abertura, ...p.texto];
        continue;
      }
      if (papel === "fecha") {
        if (escrita && !terminaEmPontuacao(ultima)) {
          saida += p.texto.join("");
          ultima = [...ultima, ...p.texto];
          continue;
        }
        if (escrita || p.perdeu) continue;
      } else if (papel === "marca") {
        if (!palavraASeguir(k)) continue;
      } else if (papel === "separa" && (!ultimaEPalavra || !palavraASeguir(k))) continue;
    }
    if (escrita || k === 0) saida += p.espacoAntes;
    ultima = [...abertura, ...p.texto];
    saida += ultima.join("");
    abertura = [];
    escrita = true;
    ultimaEPalavra = !soSinais(p.texto);
  }
  if (escrita) saida += espaco;
  return saida;
}

export function textoDoPapel(texto: string): string {
  if (/^[\x20-\x7e\n\r\t]*$/.test(texto)) return texto;
  const c = converter([...texto.normalize("NFC")]);
  if (c.perdeu) return semOsPerdidos(c.texto);
  return c.mudou ? c.texto.join("") : texto;
}
