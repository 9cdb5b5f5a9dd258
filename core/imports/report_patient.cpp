#include "core/imports/report_patient.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// How the layout sets a part of a line apart from the next: two blanks or
// more or a tab (a gap), a dash between blanks, a bar; or the line ends.
enum class Separador : std::uint8_t { fim, lacuna, traco, barra };

struct Celula {
  std::string_view texto;
  Separador depois = Separador::fim;
};

// The parts of a line that its layout sets apart.
std::vector<Celula> celulas_da_linha(std::string_view linha) {
  std::vector<Celula> celulas;
  std::size_t inicio = 0, i = 0;
  const auto cortar = [&](std::size_t fim, std::size_t depois, Separador s) {
    if (fim > inicio) celulas.push_back({linha.substr(inicio, fim - inicio), s});
    inicio = i = depois;
  };
  while (i < linha.size()) {
    const std::string_view resto = linha.substr(i);
    if (resto.starts_with("\t")) {
      cortar(i, i + 1, Separador::lacuna);
    } else if (resto.starts_with("|")) {
      cortar(i, i + 1, Separador::barra);
    } else if (resto.starts_with(" - ") || resto.starts_with("  - ")) {
      cortar(i, i + (resto[1] == '-' ? 3 : 4), Separador::traco);
    } else if (resto.starts_with(" \u2013 ") || resto.starts_with(" \u2014 ")) {  // en and em dash
      cortar(i, i + 5, Separador::traco);
    } else if (resto.starts_with(" | ")) {
      cortar(i, i + 3, Separador::barra);
    } else if (resto.starts_with("  ")) {
      std::size_t fim = i;
      while (i < linha.size() && (linha[i] == ' ' || linha[i] == '\t')) ++i;
      // "Paciente    - Marta": the dash after the gap is the separator.
      if (i + 1 < linha.size() && linha[i] == '-' && linha[i + 1] == ' ') {
        cortar(fim, i + 2, Separador::traco);
      } else {
        cortar(fim, i, Separador::lacuna);
      }
    } else {
      ++i;
    }
  }
  cortar(linha.size(), linha.size(), Separador::fim);
  return celulas;
}

bool letra_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char minuscula_ascii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether the text opens with `inicio` (lower case ASCII), letter case aside.
bool abre_com(std::string_view texto, std::string_view inicio) {
  if (texto.size() < inicio.size()) return false;
  for (std::size_t k = 0; k < inicio.size(); ++k)
    if (minuscula_ascii(texto[k]) != inicio[k]) return false;
  return true;
}

// The labels a laboratory prints the patient's name after, lower case; a
// longer label before the shorter one it opens with.
// ("Usuário:" is the laboratory's own clerk, never the patient.)
constexpr std::array<std::string_view, 13> kRotulos{
    "paciente/cliente", "cliente/paciente", "nome do(a) paciente", "nome do(a) cliente", "nome da paciente",
    "nome do paciente", "nome do cliente",  "nome completo",       "nome paciente",      "paciente",
    "cliente",          "nome",             "pac"};

// A label's bracketed gender ending: "(a)", "(o)", "(a/o)", "(o/a)", "(as)".
std::size_t fim_do_genero(std::string_view c, std::size_t k) {
  std::size_t j = k;
  while (j < c.size() && c[j] == ' ') ++j;
  if (j >= c.size() || c[j] != '(') return k;
  const std::size_t fecha = c.find(')', j);
  if (fecha == std::string_view::npos || fecha - j > 5) return k;
  for (std::size_t x = j + 1; x < fecha; ++x)
    if (!std::string_view("aAoOsS/").contains(c[x])) return k;
  return fecha + 1;
}

// What follows a patient label at the start of a cell.
struct DepoisDoRotulo {
  std::string_view valor;  // what the cell holds after the label and its mark
  bool marcado = false;    // a colon, a dash or a run of dots after the label
};

// What follows the patient label at the start of the cell, past its colon,
// dash or dots ("Paciente ....: Marta" gives " Marta", "Paciente(a) - Marta"
// gives " Marta"), or nothing after a label alone ("Paciente"); none when
// the cell does not open with a label.
std::optional<DepoisDoRotulo> depois_do_rotulo(std::string_view celula) {
  celula = aparar_inicio(celula);
  for (const auto rotulo : kRotulos) {
    if (!abre_com(celula, rotulo)) continue;
    std::size_t k = rotulo.size();
    if (k < celula.size() && letra_ascii(celula[k])) continue;  // "Pacientes", "Nomeado"
    k = fim_do_genero(celula, k);
    std::size_t pontos = 0;
    while (k < celula.size() && (celula[k] == ' ' || celula[k] == '.')) pontos += celula[k++] == '.';
    if (k < celula.size() && celula[k] == ':') return DepoisDoRotulo{celula.substr(k + 1), true};
    if (k < celula.size() && celula[k] == '-') return DepoisDoRotulo{celula.substr(k + 1), true};
    if (celula.substr(k).starts_with("\u2013") || celula.substr(k).starts_with("\u2014"))
      return DepoisDoRotulo{celula.substr(k + 3), true};
    // A run of dots leads to the name ("Paciente ........ Marta Ramos").
    if (pontos >= 2) return DepoisDoRotulo{celula.substr(k), true};
    if (k >= celula.size()) return DepoisDoRotulo{{}, false};
    return std::nullopt;
  }
  return std::nullopt;
}

// The words that open another label of the line ("Data da coleta:",
// "Sexo:", "CPF:"), folded.
bool abre_outro_rotulo(std::string_view palavra) {
  constexpr std::array<std::string_view, 44> kOutros{
      "data",    "dt",        "idade",    "sexo",     "genero",    "dn",        "nasc",      "nascimento", "cpf",
      "rg",      "prontuario", "pedido",  "registro", "codigo",    "cod",       "convenio",  "plano",      "medico",
      "medica",  "dr",        "dra",      "crm",      "solicitante", "atendimento", "protocolo", "os",      "unidade",
      "posto",   "coleta",    "origem",   "leito",    "setor",     "telefone",  "tel",       "cns",        "cartao",
      "numero",  "id",        "requisicao", "amostra", "entrada",  "emissao",   "liberacao", "matricula"};
  std::string p = minusculas(normalize_name(palavra));
  while (!p.empty() && (p.back() == '.' || p.back() == ':')) p.pop_back();
  return std::find(kOutros.begin(), kOutros.end(), p) != kOutros.end();
}

// The forms of address printed before a name ("Sr.", "Sra.", "Sr(a).",
// "Dr(a).", "Srta."): what follows the ones that open the text.
std::string_view sem_tratamento(std::string_view valor) {
  constexpr std::array<std::string_view, 9> kTratamentos{"sr(a)", "sr.(a)", "dr(a)", "dr.(a)", "srta",
                                                         "sra",   "sr",     "dra",   "dr"};
  for (int vezes = 0; vezes < 2; ++vezes) {
    const std::string_view v = aparar_inicio(valor);
    bool tirou = false;
    for (const auto t : kTratamentos) {
      if (!abre_com(v, t)) continue;
      std::size_t k = t.size();
      if (k < v.size() && v[k] == '.') ++k;
      // Only a form followed by a blank: "Sra" opens "Sarah" too.
      if (k >= v.size() || v[k] != ' ') continue;
      valor = v.substr(k);
      tirou = true;
      break;
    }
    if (!tirou) break;
  }
  return valor;
}

// The name at the start of what follows a label: up to a digit, a
// separator or the next label; none when what is left is no name, or has
// fewer than `palavras_minimas` words.
std::optional<std::string> nome_do_valor(std::string_view valor, std::size_t palavras_minimas = 1) {
  valor = sem_tratamento(valor);
  std::size_t fim = valor.find_first_of("0123456789,;()[]/|:\t");
  // A colon ends the name at the label before it: "Marta Ramos Sexo: F".
  std::string_view nome = valor.substr(0, fim == std::string_view::npos ? valor.size() : fim);
  const bool antes_de_rotulo = fim != std::string_view::npos && valor[fim] == ':';
  const bool antes_de_numero = fim != std::string_view::npos && valor[fim] >= '0' && valor[fim] <= '9';
  std::vector<std::string_view> palavras = dividir_em_palavras(nome);
  if (antes_de_rotulo && !palavras.empty()) palavras.pop_back();
  // Another label of the line ends the name too, followed by its colon or
  // by its number ("Idade 45").
  for (std::size_t k = 1; k < palavras.size(); ++k) {
    const auto de = static_cast<std::size_t>(palavras[k].data() - valor.data());
    if (abre_outro_rotulo(palavras[k]) && (valor.find(':', de) != std::string_view::npos || antes_de_numero)) {
      palavras.resize(k);
      break;
    }
  }
  std::string r;
  std::size_t letras = 0;
  for (const auto p : palavras) {
    for (const char c : p) {
      const auto u = static_cast<unsigned char>(c);
      if (letra_ascii(c) || u >= 0x80) {
        ++letras;
      } else if (c != '.' && c != '\'' && c != '-') {
        return std::nullopt;  // "e-mail@…", "*": no name
      }
    }
    r += (r.empty() ? "" : " ") + std::string(p);
  }
  while (!r.empty() && (r.back() == '.' || r.back() == '-')) r.pop_back();
  if (letras < 2 || contar_caracteres(r) > 80 || palavras.size() < palavras_minimas) return std::nullopt;
  return r;
}

// The words of a name as names are told apart: folded, an initial without
// its dot, the particles ("da", "de", "dos", "e") left out.
std::vector<std::string> partes_do_nome(std::string_view nome) {
  constexpr std::array<std::string_view, 7> kParticulas{"da", "de", "do", "das", "dos", "e", "d"};
  std::vector<std::string> r;
  const std::string dobrado = minusculas(normalize_name(nome));
  for (auto p : dividir_em_palavras(dobrado)) {
    while (!p.empty() && (p.back() == '.' || p.back() == ',')) p.remove_suffix(1);
    if (p.empty() || std::find(kParticulas.begin(), kParticulas.end(), p) != kParticulas.end()) continue;
    r.emplace_back(p);
  }
  return r;
}

// One middle name for another: the same word, or an initial of it.
bool mesmo_nome_do_meio(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() == 1 && !b.empty()) return b.front() == a.front();
  if (b.size() == 1 && !a.empty()) return a.front() == b.front();
  return false;
}

}  // namespace

bool nome_da_mesma_pessoa(std::string_view no_laudo, std::string_view paciente) {
  if (names_match(no_laudo, paciente)) return true;
  const auto a = partes_do_nome(no_laudo);
  const auto b = partes_do_nome(paciente);
  if (a.empty() || b.empty()) return false;
  if (a.size() == 1 || b.size() == 1) return a == b;
  // The first and the last name spelled out on both; the middle names of
  // the shorter among the longer's, in order, an initial for its name.
  if (a.front() != b.front() || a.back() != b.back() || a.front().size() < 2 || a.back().size() < 2) return false;
  const auto& curto = a.size() <= b.size() ? a : b;
  const auto& longo = a.size() <= b.size() ? b : a;
  std::size_t j = 1;
  for (std::size_t i = 1; i + 1 < curto.size(); ++i) {
    while (j + 1 < longo.size() && !mesmo_nome_do_meio(curto[i], longo[j])) ++j;
    if (j + 1 >= longo.size()) return false;
    ++j;
  }
  return true;
}

std::vector<std::string> nomes_no_laudo(std::string_view texto) {
  std::vector<std::string> nomes;
  const auto guardar = [&](const std::optional<std::string>& nome) {
    if (nome && std::ranges::none_of(nomes, [&](const std::string& n) { return nome_da_mesma_pessoa(n, *nome); }))
      nomes.push_back(*nome);
  };
  const auto linhas = dividir_em_linhas(texto);
  for (std::size_t l = 0; l < linhas.size(); ++l) {
    std::string_view linha = linhas[l];
    if (linha.ends_with('\r')) linha.remove_suffix(1);
    const auto celulas = celulas_da_linha(linha);
    for (std::size_t c = 0; c < celulas.size(); ++c) {
      const auto depois = depois_do_rotulo(celulas[c].texto);
      if (!depois) continue;
      if (!so_espacos(depois->valor)) {
        // "Paciente - Marta" inside one part: a label alone has no dash.
        guardar(nome_do_valor(depois->valor));
        continue;
      }
      const bool ha_proxima = c + 1 < celulas.size();
      if (ha_proxima) {
        // "Paciente:      MARTA RAMOS", "Paciente - Marta Ramos": the name
        // in the next part of the line. A label alone before a gap is a
        // table's heading unless a whole name follows ("Nome   Resultado").
        const Separador s = celulas[c].depois;
        if (depois->marcado || s == Separador::traco) {
          guardar(nome_do_valor(celulas[c + 1].texto));
        } else if (s == Separador::lacuna) {
          guardar(nome_do_valor(celulas[c + 1].texto, 2));
        }
        continue;
      }
      // "Paciente:" alone at the end of its line: the name opens the next
      // line that holds anything, as a whole part of it, given and family name.
      if (!depois->marcado) continue;
      std::size_t proxima = l + 1;
      while (proxima < linhas.size() && so_espacos(linhas[proxima])) ++proxima;
      if (proxima >= linhas.size()) continue;
      std::string_view seguinte = linhas[proxima];
      if (seguinte.ends_with('\r')) seguinte.remove_suffix(1);
      const auto primeira = celulas_da_linha(seguinte);
      if (primeira.empty() || depois_do_rotulo(primeira.front().texto)) continue;
      const auto palavras = dividir_em_palavras(primeira.front().texto);
      if (palavras.empty() || abre_outro_rotulo(palavras.front())) continue;
      const auto nome = nome_do_valor(primeira.front().texto, 2);
      if (nome && contar_caracteres(*nome) + 1 >= contar_caracteres(aparar(sem_tratamento(primeira.front().texto))))
        guardar(nome);
    }
  }
  return nomes;
}

std::vector<std::string> nomes_de_outra_pessoa(const std::vector<std::string>& nomes, std::string_view paciente) {
  std::vector<std::string> outros;
  for (const auto& n : nomes)
    if (!nome_da_mesma_pessoa(n, paciente)) outros.push_back(n);
  return outros;
}

std::string aviso_de_outra_pessoa(const std::vector<std::string>& outros, std::string_view paciente) {
  std::string nomes;
  for (std::size_t k = 0; k < outros.size(); ++k)
    nomes += (k == 0 ? "" : k + 1 == outros.size() ? " e " : ", ") + outros[k];
  return std::string(outros.size() == 1 ? "O laudo traz o nome " : "O laudo traz os nomes ") + nomes +
         ", e o paciente no topo é " + aparar(paciente) + ". Confira de quem é o laudo antes de guardar.";
}

}  // namespace quorlane
