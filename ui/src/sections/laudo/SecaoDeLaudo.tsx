import { useCallback, useEffect, useRef, useState } from "react";

import { invocar, mensagemDoErro } from "../../bridge/bridge";
import type { ReportHeader, Template } from "../../bridge/types";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { DURACAO_DO_AVISO_MS, useAcao, useComando } from "../../kit/command_hooks";
import { formatarDia } from "../../kit/dates";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import "./laudo.css";
import { LaudoDaConsulta } from "./LaudoDaConsulta";
import { acrescentarModelo, consultaMostrada } from "./report";
import type { Comparacao, Consulta, ItemDaConferencia, SangueDoLaudo, SerieDaEvolucao } from "./types";
import { copiarTexto } from "../../kit/clipboard";

export type PropsDaSecaoDeLaudo = { nome: string; cabecalho: ReportHeader };

export const SEM_CONSULTA =
  "O laudo da consulta reúne o que foi guardado no histórico naquele dia. Guarde ao menos um exame para montá-lo.";

// The report of one consultation day: the plan, what is still missing, the
// report on screen and its documents.
export function SecaoDeLaudo({ nome, cabecalho }: PropsDaSecaoDeLaudo) {
  const [lista, setLista] = useState<Consulta[]>([]);
  const [escolhido, setEscolhido] = useState<string | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [copiado, setCopiado] = useState(false);
  const [texto, setTexto] = useState("");
  const [diaDoTexto, setDiaDoTexto] = useState<string | null>(null);
  const [ultimoPdf, setUltimoPdf] = useState<string | null>(null);
  const conduta = useAcao();

  // Only the answer for the name still typed counts.
  const nomeAtual = useRef(nome);
  nomeAtual.current = nome;
  const carregar = useCallback(() => {
    const pedido = nomeAtual.current;
    if (pedido.trim() === "") {
      setLista([]);
      return;
    }
    setErro(null);
    invocar<Consulta[]>("consultas", { nome: pedido }).then(
      (l) => {
        if (nomeAtual.current === pedido) setLista(l);
      },
      (e: unknown) => {
        if (nomeAtual.current === pedido) setErro(mensagemDoErro(e));
      },
    );
  }, []);
  useEffect(carregar, [nome, carregar]);

  const relogio = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(relogio.current), []);

  const mostrada = consultaMostrada(lista, escolhido);
  const dia = mostrada?.date ?? null;
  // The field follows the shown day; unsaved text of another day is dropped.
  if (mostrada && mostrada.date !== diaDoTexto) {
    setDiaDoTexto(mostrada.date);
    setTexto(mostrada.plan ?? "");
  }

  const { dados: modelos } = useComando<Template[]>("modelos_de_conduta", {});
  const { dados: evolucao } = useComando<SerieDaEvolucao[]>("evolucao_ate", { nome, data: dia });
  const { dados: sangue } = useComando<SangueDoLaudo | null>("sangue_do_laudo", { nome, data: dia });
  const { dados: conferencia } = useComando<ItemDaConferencia[]>("conferir_laudo", { nome, data: dia });
  const { dados: historico } = useComando<{ reference: string | null }>("ler_historico", { nome });
  const referencia = historico?.reference ?? null;
  const { dados: desdeReferencia } = useComando<Comparacao | null>("comparar_consultas", {
    nome,
    de: referencia && referencia !== dia ? referencia : null,
    ate: dia,
  });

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
      .catch((e: unknown) => setErro(mensagemDoErro(e)));
  };
  const salvarPdf = (comando: "salvar_laudo_pdf" | "salvar_orientacoes_pdf") => {
    if (!dia) return;
    invocar<string>(comando, { nome, data: dia }).then(
      (caminho) => {
        setUltimoPdf(caminho);
        mostrarNaPasta(caminho).catch(() => {});
      },
      (e: unknown) => setErro(mensagemDoErro(e)),
    );
  };
  const guardarConduta = () => {
    if (!dia) return;
    void conduta.executar("", async () => {
      await invocar("definir_conduta", { nome, data: dia, texto });
      carregar();
      return null;
    });
  };

  const emBranco = nome.trim() === "";
  const acoes = mostrada && (
    <div className="acoes">
      <button type="button" className="secundario" onClick={copiarResumo}>
        {copiado ? "Resumo copiado" : "Copiar resumo para o prontuário"}
      </button>
      <button type="button" className="secundario" onClick={() => salvarPdf("salvar_laudo_pdf")}>
        Salvar PDF na pasta
      </button>
      <button
        type="button"
        className="secundario"
        title="Uma página com a conduta, o retorno e o que trazer, para a paciente levar."
        onClick={() => salvarPdf("salvar_orientacoes_pdf")}
      >
        Folha da paciente
      </button>
      <button type="button" onClick={() => window.print()}>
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
            <Aviso estado={conduta.estado} />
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
      {conferencia && conferencia.length > 0 && (
        <Painel titulo="Antes de imprimir" largo>
          <ul className="conferencia">
            {conferencia.map((item) => (
              <li key={item.key} className={item.severity === "missing" ? "falta" : "recomenda"}>
                <strong>{item.label}</strong> <span className="nota">{item.hint}</span>
              </li>
            ))}
          </ul>
        </Painel>
      )}
      {mostrada && conferencia && conferencia.length === 0 && (
        <p className="nota conferido">Laudo completo: nada pendente.</p>
      )}
      {mostrada && (
        <LaudoDaConsulta
          consulta={mostrada}
          nome={nome}
          cabecalho={cabecalho}
          evolucao={evolucao}
          desdeReferencia={desdeReferencia}
          sangue={sangue}
        />
      )}
    </div>
  );
}
