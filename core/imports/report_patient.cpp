#include "core/imports/report_patient.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// The parts of a line that its layout sets apart: two blanks or more, a
// tab, a dash or a bar between blanks, a bar.
std::vector<std::string_view> celulas_da_linha(std::string_view linha) {
  std::vector<std::string_view> celulas;
  std::size_t inicio = 0, i = 0;
  const auto cortar = [&](std::size_t fim, std::size_t depois) {
    if (fim > inicio) celulas.push_back(linha.substr(inicio, fim - inicio));
    inicio = i = depois;
  };
  while (i < linha.size()) {
    const std::string_view resto = linha.substr(i);
    if (resto.starts_with("\t") || resto.starts_with("|")) {
      cortar(i, i + 1);
    } else if (resto.starts_with("  ")) {
      std::size_t fim = i;
      while (i < linha.size() && (linha[i] == ' ' || linha[i] == '\t')) ++i;
      cortar(fim, i);
    } else if (resto.starts_with(" - ") || resto.starts_with(" | ")) {
      cortar(i, i + 3);
    } else if (resto.starts_with(" \u2013 ") || resto.starts_with(" \u2014 ")) {  // en and em dash
      cortar(i, i + 5);
    } else {
      ++i;
    }
  }
  cortar(linha.size(), linha.size());
  return celulas;
}

bool letra_ascii(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The labels a laboratory prints the patient's name after, lower case.
constexpr std::array<std::string_view, 8> kRotulos{"nome do(a) paciente", "nome da paciente", "nome do paciente",
                                                   "nome paciente",       "paciente",         "cliente",
                                                   "nome",                "pac"};

// What follows the patient label at the start of the cell, up to and past
// its colon ("Paciente ....: Marta" gives " Marta"); none when the cell
// does not open with one.
std::optional<std::string_view> depois_do_rotulo(std::string_view celula) {
  celula = aparar_inicio(celula);
  for (const auto rotulo : kRotulos) {
    if (celula.size() < rotulo.size()) continue;
    bool igual = true;
    for (std::size_t k = 0; k < rotulo.size() && igual; ++k)
      igual = static_cast<char>(std::tolower(static_cast<unsigned char>(celula[k]))) == rotulo[k];
    if (!igual) continue;
    std::size_t k = rotulo.size();
    if (k < celula.size() && letra_ascii(celula[k])) continue;  // "Pacientes", "Nomeado"
    while (k < celula.size() && (celula[k] == ' ' || celula[k] == '.')) ++k;
    if (k < celula.size() && celula[k] == ':') return celula.substr(k + 1);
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
  const std::string p = minusculas(normalize_name(palavra));
  return std::find(kOutros.begin(), kOutros.end(), p) != kOutros.end();
}

// The name at the start of what follows a label: up to a digit, a
// separator or the next label; none when what is left is no name.
std::optional<std::string> nome_do_valor(std::string_view valor) {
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
  // A form of address before the name is no part of it.
  constexpr std::array<std::string_view, 6> kTratamentos{"sr", "sr.", "sra", "sra.", "srta", "srta."};
  if (!palavras.empty() &&
      std::find(kTratamentos.begin(), kTratamentos.end(), minusculas(std::string(palavras.front()))) != kTratamentos.end())
    palavras.erase(palavras.begin());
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
  if (letras < 2 || contar_caracteres(r) > 80) return std::nullopt;
  return r;
}

}  // namespace

std::vector<std::string> nomes_no_laudo(std::string_view texto) {
  std::vector<std::string> nomes;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view linha = texto.substr(inicio, fim - inicio);
    if (linha.ends_with('\r')) linha.remove_suffix(1);
    const auto celulas = celulas_da_linha(linha);
    for (std::size_t c = 0; c < celulas.size(); ++c) {
      const auto valor = depois_do_rotulo(celulas[c]);
      if (!valor) continue;
      // "Paciente:      MARTA RAMOS": the name in the next part of the line.
      const std::string_view de = !aparar(*valor).empty() || c + 1 >= celulas.size() ? *valor : celulas[c + 1];
      const auto nome = nome_do_valor(de);
      if (!nome) continue;
      if (std::ranges::none_of(nomes, [&](const std::string& n) { return names_match(n, *nome); }))
        nomes.push_back(*nome);
    }
    inicio = fim + 1;
  }
  return nomes;
}

std::vector<std::string> nomes_de_outra_pessoa(const std::vector<std::string>& nomes, std::string_view paciente) {
  std::vector<std::string> outros;
  for (const auto& n : nomes)
    if (!names_match(n, paciente)) outros.push_back(n);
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
