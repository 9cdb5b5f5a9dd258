import { useEffect, useRef, useState } from "react";
import { ATRIBUTO_DO_GUARDADO } from "../../contexts/ProvedorDeGravacao";
import { invocar, mensagemDoErro } from "../../bridge/bridge";
import type { ReportHeader, Template } from "../../bridge/types";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { DURACAO_DO_AVISO_MS, useAcao, useComando } from "../../kit/command_hooks";
import { useRascunho } from "../../kit/drafts";
import { useEstadoDaChave } from "../../kit/keyed_state";
import { chaveDoPaciente } from "../../kit/patient_search";
import { formatarDia } from "../../kit/dates";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import "./laudo.css";
import { LaudoDaConsulta } from "./LaudoDaConsulta";
import { acrescentarModelo, consultaMostrada } from "./report";
import type {
  Comparacao,
  Consulta,
  ItemDaConferencia,
  RegistroDaConsulta,
  SangueDoLaudo,
  SerieDaEvolucao,
} from "./types";
import { copiarTexto } from "../../kit/clipboard";

export type PropsDaSecaoDeLaudo = { nome: string; cabecalho: ReportHeader };

export const SEM_CONSULTA =
  "O laudo da consulta reúne o que foi guardado no histórico naquele dia. Guarde ao menos um exame para montá-lo.";

// The plan text being written, the consultation (patient and day) it was
// filled from and the stored plan it was filled with.
interface TextoDaConduta {
  texto: string;
  paciente: string | null;
  dia: string | null;
  lido: string;
}

const SEM_CONDUTA: TextoDaConduta = { texto: "", paciente: null, dia: null, lido: "" };

// The report of one consultation day: the plan, what is still missing, the
// report on screen and its documents. Everything shown is the typed
// patient's: a new name starts from nothing, and a store anywhere reads the
// consultation again.
export function SecaoDeLaudo({ nome, cabecalho }: PropsDaSecaoDeLaudo) {
  const [escolhido, setEscolhido] = useState<string | null>(null);
  const [copiado, setCopiado] = useState(false);
  // The plan being written stays for the patient while other sections are
  // used; it counts as typed while it differs from the stored plan.
  const [conduta, setConduta] = useRascunho<TextoDaConduta>(
    "laudo.conduta",
    SEM_CONDUTA,
    (c) => c.texto.trim() === c.lido.trim(),
  );
  const acaoDaConduta = useAcao();

  const emBranco = nome.trim() === "";
  const paciente = chaveDoPaciente(nome);
  const consultas = useComando<Consulta[]>("consultas", { nome }, { pular: emBranco });
  const lista = consultas.dados ?? [];
  // A failed summary or PDF shows under its patient until the list is read again.
  const [erroDaAcao, setErroDaAcao] = useEstadoDaChave<string | null>(paciente, null);
  useEffect(() => setErroDaAcao(null), [consultas.dados, setErroDaAcao]);
  const erro = erroDaAcao ?? consultas.erro;
  const [ultimoPdf, setUltimoPdf] = useEstadoDaChave<string | null>(paciente, null);

  const relogio = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(relogio.current), []);

  const mostrada = consultaMostrada(lista, escolhido);
  const dia = mostrada?.date ?? null;
  // The field follows the shown consultation; unsaved text of another day is
  // dropped, and so is another patient's stored plan. Text typed here stays
  // across a change of name on the same day (the patient-change question
  // decides about it), and a store that reads the list again keeps it.
  if (mostrada && (mostrada.date !== conduta.dia || paciente !== conduta.paciente)) {
    const lido = mostrada.plan ?? "";
    const digitado = mostrada.date === conduta.dia && conduta.texto !== conduta.lido;
    setConduta({ texto: digitado ? conduta.texto : lido, paciente, dia: mostrada.date, lido });
  } else if (mostrada && (mostrada.plan ?? "") !== conduta.lido) {
    setConduta({ ...conduta, lido: mostrada.plan ?? "" });
  }
  const texto = conduta.texto;
  const setTexto = (mudanca: string | ((t: string) => string)) =>
    setConduta((c) => ({ ...c, texto: typeof mudanca === "string" ? mudanca : mudanca(c.texto) }));

  const { dados: modelos } = useComando<Template[]>("modelos_de_conduta", {});
  const evolucao = useComando<SerieDaEvolucao[]>("evolucao_ate", { nome, data: dia });
  const sangue = useComando<SangueDoLaudo | null>("sangue_do_laudo", { nome, data: dia });
  const conferencia = useComando<ItemDaConferencia[]>("conferir_laudo", { nome, data: dia });
  const nota = useComando<string | null>("nota_do_laudo", { nome, data: dia }, { pular: dia === null });
  const historico = useComando<{ reference: string | null; records: RegistroDaConsulta[] }>("ler_historico", { nome });
  const referencia = historico.dados?.reference ?? null;
  const desdeReferencia = useComando<Comparacao | null>("comparar_consultas", {
    nome,
    de: referencia && referencia !== dia ? referencia : null,
    ate: dia,
  });
  // The documents wait while any part of the report is being read again
  // (after a store, or for another day), so that what prints is one reading.
  const emDia = [consultas, evolucao, sangue, nota, historico, desdeReferencia].every((r) => r.emDia);

  const copiarResumo = () => {
    if (!dia) return;
    invocar<string>("resumo_da_consulta", { nome, data: dia })
      .then(async (resumo) => {
        if (!resumo) return;
        await copiarTexto(resumo);
        setCopiado(true);
        clearTimeout(relogio.current);
        relogio.current = setTimeout(() => setCopiado(false), DURACAO_DO_AVISO_MS);
      })
      .catch((e: unknown) => setErroDaAcao(mensagemDoErro(e)));
  };
  const salvarPdf = (comando: "salvar_laudo_pdf" | "salvar_orientacoes_pdf") => {
    if (!dia) return;
    invocar<string>(comando, { nome, data: dia }).then(
      (caminho) => {
        setUltimoPdf(caminho);
        mostrarNaPasta(caminho).catch(() => {});
      },
      (e: unknown) => setErroDaAcao(mensagemDoErro(e)),
    );
  };
  // The stored plan comes back with the consultations read after the store.
  const guardarConduta = () => {
    if (!dia) return;
    void acaoDaConduta.executar("", async () => {
      await invocar("definir_conduta", { nome, data: dia, texto });
      return null;
    });
  };

  const acoes = mostrada && (
    <div className="acoes">
      <button type="button" className="secundario" disabled={!emDia} onClick={copiarResumo}>
        {copiado ? "Resumo copiado" : "Copiar resumo para o prontuário"}
      </button>
      <button type="button" className="secundario" disabled={!emDia} onClick={() => salvarPdf("salvar_laudo_pdf")}>
        Salvar PDF na pasta
      </button>
      <button
        type="button"
        className="secundario"
        disabled={!emDia}
        title="Uma página com a conduta, o retorno e o que trazer, para a paciente levar."
        onClick={() => salvarPdf("salvar_orientacoes_pdf")}
      >
        Folha da paciente
      </button>
      <button type="button" disabled={!emDia} onClick={() => window.print()}>
        Imprimir ou salvar PDF
      </button>
    </div>
  );

  return (
    <div className="colunas-empilhadas">
      <Painel titulo="Consulta" acao={acoes} largo>
        {erro && <p className="avisos">{erro}</p>}
        {ultimoPdf && <p className="nota">Laudo salvo em {ultimoPdf}</p>}
        {emBranco && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
        {!emBranco && lista.length === 0 && !erro && <p className="pendente">{SEM_CONSULTA}</p>}
        {mostrada && (
          <div className="conduta">
            <label className="campo">
              <span>Conduta desta consulta</span>
              <textarea
                rows={3}
                placeholder="Compressão, drenagem, exercício, medicação, retorno…"
                value={texto}
                {...{ [ATRIBUTO_DO_GUARDADO]: conduta.lido }}
                onChange={(e) => setTexto(e.target.value)}
              />
            </label>
            {modelos && modelos.length > 0 && (
              <div className="modelos-de-conduta">
                {modelos.map((m, i) => (
                  <button
                    key={i}
                    type="button"
                    className="secundario"
                    title={m.text}
                    onClick={() => setTexto((t) => acrescentarModelo(t, m.text))}
                  >
                    {m.name}
                  </button>
                ))}
              </div>
            )}
            <div className="acoes">
              <button
                type="button"
                className="secundario"
                disabled={texto === (mostrada.plan ?? "")}
                onClick={guardarConduta}
              >
                Guardar conduta
              </button>
              <span className="nota">Sai no laudo, no PDF e no resumo do prontuário.</span>
            </div>
            <Aviso estado={acaoDaConduta.estado} />
          </div>
        )}
        {lista.length > 0 && (
          <div className="abas-medidas dias-da-consulta">
            {lista.map((c) => (
              <button
                key={c.date}
                type="button"
                className={c.date === mostrada?.date ? "ativa" : undefined}
                onClick={() => setEscolhido(c.date)}
              >
                {formatarDia(c.date)}
              </button>
            ))}
          </div>
        )}
      </Painel>
      {conferencia.dados && conferencia.dados.length > 0 && (
        <Painel titulo="Antes de imprimir" largo>
          <ul className="conferencia">
            {conferencia.dados.map((item) => (
              <li key={item.key} className={item.severity === "missing" ? "falta" : "recomenda"}>
                <strong>{item.label}</strong> <span className="nota">{item.hint}</span>
              </li>
            ))}
          </ul>
        </Painel>
      )}
      {mostrada && conferencia.dados && conferencia.dados.length === 0 && (
        <p className="nota conferido">Laudo completo: nada pendente.</p>
      )}
      {mostrada && (
        <LaudoDaConsulta
          consulta={mostrada}
          nome={nome}
          cabecalho={cabecalho}
          evolucao={evolucao.dados}
          desdeReferencia={desdeReferencia.dados}
          sangue={sangue.dados}
          registros={historico.dados?.records ?? []}
          nota={nota.dados}
        />
      )}
    </div>
  );
}
