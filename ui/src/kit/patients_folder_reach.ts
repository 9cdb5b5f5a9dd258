// Whether the patients folder is within reach, as the program's last
// answers about it tell. A drive or network share not mounted makes every
// command that reads or writes patients refuse with the same text ("a pasta
// de pacientes … não está acessível (…)"), whichever section asked; the
// shell shows it once, above every section, until a command that reads the
// patients folder answers again, and then every answer about a patient is
// read again.
import { useSyncExternalStore } from "react";

import { acompanharComandos, acompanharRecusas, mensagemDoErro } from "../bridge/bridge";
import { lerOsDadosDeNovo } from "./data_version";

// The commands the page asks of the patients folder on its own, at start
// and every few seconds: an answer from any of them means it is back.
const COMANDOS_QUE_LEEM_A_PASTA: ReadonlySet<string> = new Set([
  "hidratar_paciente",
  "ler_historico",
  "listar_pacientes",
  "o_que_falta",
  "quem_chamar",
  "reconstruir_banco",
]);

const INACESSIVEL = /a pasta de pacientes .* não está acessível \(/s;

// The part of a refusal that says the patients folder is out of reach
// (the rebuild puts its own words before it), or null.
export function trechoDaPastaForaDeAlcance(texto: string): string | null {
  const inicio = texto.indexOf("a pasta de pacientes ");
  if (inicio < 0) return null;
  const trecho = texto.slice(inicio);
  return INACESSIVEL.test(trecho) ? trecho : null;
}

export const VEJA_O_AVISO = "a pasta de pacientes não está acessível (veja o aviso no alto da página)";

// A refusal as a section shows it: the patients folder out of reach is said
// in full once, by the notice above the sections, and pointed at here (after
// the words the command put before it); any other text stays as it is.
export function textoNaSecao(texto: string): string {
  const trecho = trechoDaPastaForaDeAlcance(texto);
  return trecho === null ? texto : texto.slice(0, texto.length - trecho.length) + VEJA_O_AVISO;
}

// The same for a failure as a call rejects with it.
export const mensagemNaSecao = (erro: unknown): string => textoNaSecao(mensagemDoErro(erro));

let foraDeAlcance: string | null = null;
const ouvintes = new Set<() => void>();

function definir(texto: string | null): void {
  if (texto === foraDeAlcance) return;
  const voltou = foraDeAlcance !== null && texto === null;
  foraDeAlcance = texto;
  for (const ouvinte of [...ouvintes]) ouvinte();
  if (voltou) lerOsDadosDeNovo();
}

acompanharRecusas((_comando, texto) => {
  const trecho = trechoDaPastaForaDeAlcance(texto);
  if (trecho !== null) definir(trecho);
});

acompanharComandos((comando) => {
  if (COMANDOS_QUE_LEEM_A_PASTA.has(comando)) definir(null);
});

function inscrever(ouvinte: () => void): () => void {
  ouvintes.add(ouvinte);
  return () => {
    ouvintes.delete(ouvinte);
  };
}

const ler = () => foraDeAlcance;

// The program's text while the patients folder is out of reach; null while
// it is not, as far as the page has heard.
export function usePastaForaDeAlcance(): string | null {
  return useSyncExternalStore(inscrever, ler, ler);
}
